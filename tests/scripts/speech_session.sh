# A whole spoken session of the real verbia-html in a terminal (tmux), what it plays recorded with
# VERBIA_RECORD on SDL's dummy driver (which plays in real time): the prompts, the echo of every typed
# character, the synthesised question and the answer key must be heard in that order, with the pauses
# between them at their real length, and the HTML file must be right. Needs the voice's staged
# databases.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

staged=$build/stage/drive_c/verbia/som
for f in difones/DIFONES.IND difones/DIFONES2.IND difones/DIFONES3.IND difones/regras.rgr difones/portug.exc \
         navora/NVSOMINI.wav letras/_115.wav; do
  if [ ! -f "$staged/$f" ]; then
    echo "the voice is not staged ($staged/$f missing): skipped"
    exit 0
  fi
done
command -v python3 >/dev/null || { echo "python3 not installed: skipped"; exit 0; }

printf 'ol\xe1\r\n' >"$work/texto.txt"
cat >"$work/run.sh" <<RUN
cd '$work'
date +%s.%N >'$work/started'
VERBIA_HOST=tty VERBIA_PREFIX='$work/prefix' VERBIA_RECORD='$work/heard.wav' SDL_AUDIODRIVER=dummy \
  '$program' 2>'$work/stderr'
echo \$? >'$work/rc.tmp'
date +%s.%N >'$work/ended'
mv '$work/rc.tmp' '$work/rc'
sleep 30
RUN
tm -f /dev/null new-session -d -s verbia -x 80 -y 25 "bash '$work/run.sh'"

# Waits until the recording has not grown for 0.3 s: the device is idle, what was to be heard has
# been (the sound output closes the device after each sound, and a closed device is given nothing).
wait_quiet() {
  local last=-1 same=0 size
  for _ in $(seq 600); do
    size=$(stat -c %s "$work/heard.wav" 2>/dev/null || echo 0)
    if [ "$size" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 6 ] && return 0
    else
      same=0
      last=$size
    fi
    sleep 0.05
  done
  fail "the sound never ended"
}

# Each key waits for the echo of the one before, so that no key cuts a recording short.
type_slowly() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    tm send-keys -t verbia -l "${text:i:1}"
    wait_quiet
  done
}

wait_screen "Qual o nome do arquivo a gerar :"
wait_quiet
type_slowly "saida.html"
tm send-keys -t verbia Enter
wait_screen "Digite o arquivo contendo o texto :"
wait_quiet
type_slowly "texto.txt"
tm send-keys -t verbia Enter
wait_screen "Deseja quebra de linha ?(S/N)"
wait_quiet
# A pause of a known length before the answer: the recording must hold it as silence.
sleep 2
tm send-keys -t verbia -l "s"
wait_exit

[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc"): $(cat "$work/stderr")"
printf '\r\nol&aacute;<br>\r\n' >"$work/expected.html"
cmp -s "$work/expected.html" "$work/saida.html" || fail "output differs: $(od -c "$work/saida.html" | head)"
check_heard --format 11025/8/1

# The recording is in the format of the first sound, which is every recording's and the voice's
# (8-bit mono, 11025 per second), so every recording's sample data appears as bytes of it, in the
# order it was heard. The script waited for the program for several seconds on the way, which the
# silences must hold: the recording lasts at least that long, and no longer than the program ran.
python3 - "$work/heard.wav" "$staged" "$(cat "$work/started")" "$(cat "$work/ended")" "$here" <<'PY' || fail "the recorded sound is not what the session should sound like"
import sys

sys.path.insert(0, sys.argv[5])
from wav_check import data_of as samples

raw = open(sys.argv[1], "rb").read()[44:]
staged = sys.argv[2]
ran = float(sys.argv[4]) - float(sys.argv[3])
seconds = len(raw) / 11025
print("recorded %.2f s; the program ran %.2f s" % (seconds, ran))
if seconds > ran:
    print("the recording is longer than the program ran")
    sys.exit(1)

def needle(path):
    # The recording without the silence at its ends (which could match anywhere); a long recording is
    # looked for by its first 3000 bytes, since the device may have run dry between its blocks.
    whole = samples(path).strip(b"\x80")
    return whole[:3000], whole

letters = lambda text: [("letras/_%d.wav" % ord(c), "'%s'" % c) for c in text]
expected = ([("navora/NVSOMINI.wav", "NVSOMINI"), ("navora/NVMSGINI.wav", "NVMSGINI"),
             ("navora/NVQLNOME.wav", "NVQLNOME")] + letters("saida.html") +
            [("navora/NVQLARQ.wav", "NVQLARQ")] + letters("texto.txt") +
            [("voice", "the synthesised question"), ("letras/_63.wav", "'?'"), ("letras/_40.wav", "'('"),
             ("letras/_47.wav", "'/'"), ("letras/_41.wav", "')'"), ("letras/_115.wav", "the answer s"),
             ("navora/NVGERA.wav", "NVGERA")])

at = 0
for path, label in expected:
    if path == "voice":
        voice_from = at
        continue
    n, whole = needle(staged + "/" + path)
    found = raw.find(n, at)
    if found < 0:
        print("not heard after byte %d: %s (%s)" % (at, label, path))
        sys.exit(1)
    if label == "'?'":
        # Between the last echo and the question's first mark the synthetic voice speaks "Deseja
        # quebra de linha": at least 3000 samples (0.27 s) of it well above silence.
        voiced = sum(1 for b in raw[voice_from:found] if abs(b - 128) > 4)
        print("synthesised question: %d voiced samples" % voiced)
        if voiced < 3000:
            print("the synthesised question is missing")
            sys.exit(1)
    if label == "the answer s":
        # Before it, the pause the script made: 2 s and the 0.3 s it waited for quiet, and less than
        # a second more for tmux and the program to pass the key on.
        quiet = len(raw[voice_from:found]) - len(raw[voice_from:found].rstrip(b"\x80"))
        print("silence before the answer: %.2f s" % (quiet / 11025))
        if not 2.3 <= quiet / 11025 <= 3.3:
            print("the pause before the answer is not the length it was")
            sys.exit(1)
    at = found + (len(whole) if raw[found:found + len(whole)] == whole else len(n))
print("heard in order: %d recordings in %d bytes of sound" % (len(expected) - 1, len(raw)))
PY
echo "ok"
