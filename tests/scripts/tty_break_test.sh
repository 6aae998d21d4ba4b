# Ctrl+Break in a terminal (its substitute Ctrl+\): the program ends, the window stays with the final
# title until the user closes it (Ctrl+Q), the exit code is 255 and the terminal is left as found. A
# terminal shows no title to many, and none is heard: the last row says that the program has ended and
# which key closes it, and the voice says so once (checked in the recording of what was heard, when the
# voice is staged).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

ended="Programa terminado. Para fechar, tecle Ctrl+Q."
start_program
wait_screen "Qual o nome do arquivo a gerar :"
tm send-keys -t verbia 'C-\'
for _ in $(seq 100); do
  title=$(tm display-message -p -t verbia '#{pane_title}')
  case $title in "(Programa terminado - "*) break ;; esac
  sleep 0.1
done
case $title in "(Programa terminado - "*) ;; *) fail "final title not shown: '$title'" ;; esac
wait_screen "$ended"
[ "$(tm capture-pane -p -t verbia | sed -n 25p | sed 's/ *$//')" = "$ended" ] || fail "the final line is not on the last row"
# What is said takes about three seconds; then a while more, in which nothing may be said again.
sleep 5
[ -f "$work/rc" ] && fail "the program ended before the window was closed"
tm send-keys -t verbia C-q
wait_exit
[ "$(cat "$work/rc")" = 255 ] || fail "exit code $(cat "$work/rc")"
check_terminal_restored
check_heard

staged=$build/stage/drive_c/verbia/som/letras
if [ -f "$staged/_FIMPROG.wav" ] && command -v python3 >/dev/null; then
  python3 - "$work/heard.wav" "$staged" <<'PY' || fail "the final wait was not said once, whole"
import sys

raw = open(sys.argv[1], "rb").read()[44:]

def samples(path):
    data = open(path, "rb").read()
    at = 12
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        if tag == b"data":
            return data[at + 8:at + 8 + size].strip(b"\x80")
        at += 8 + size + (size & 1)
    raise SystemExit("no data chunk in " + path)

at = 0
for name in ("_FIMPROG", "_FECHAR", "_17"):
    whole = samples(sys.argv[2] + "/" + name + ".wav")
    found = raw.find(whole, at)
    if found < 0:
        sys.exit("not heard whole after byte %d: %s" % (at, name))
    at = found + len(whole)
again = raw.find(samples(sys.argv[2] + "/_FIMPROG.wav"), at)
if again >= 0:
    sys.exit("said a second time, at byte %d" % again)
print("the final wait was said once, whole")
PY
fi
echo "ok"
