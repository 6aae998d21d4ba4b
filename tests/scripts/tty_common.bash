# Shared by the terminal scripts: a private tmux server running verbia-html on the tty host in an
# 80 x 25 pane, and helpers to wait for the screen. Sourced, not run (ctest runs the *.sh files).
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
program=$build/generator/verbia-html

if ! command -v tmux >/dev/null; then
  echo "tmux not installed: skipped"
  exit 0
fi
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

work=$(mktemp -d /tmp/verbia-tty-XXXXXX)
# What the program plays lands in one WAV file, whatever way it ends (check_heard); the tmux server,
# and so the program, inherit it.
export VERBIA_RECORD=$work/heard.wav
# Each start gets a server of its own: a server just killed may still be going away on its socket.
starts=0
socket=$work/tmux.0.sock
tm() { tmux -S "$socket" "$@"; }
cleanup() {
  for s in "$work"/tmux.*.sock; do
    [ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tm capture-pane -p -t verbia 2>/dev/null || true
  exit 1
}

# Starts the program (in a pane of COLUMNS x ROWS, default 80 x 25); its exit code lands in $work/rc and the terminal modes before and after in
# $work/stty.before and $work/stty.after. $sound_env, when set, replaces the dummy sound driver's
# variables (e.g. SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=...).
start_program() {
  starts=$((starts + 1))
  socket=$work/tmux.$starts.sock
  cat >"$work/run.sh" <<RUN
cd '$work'
stty -g >'$work/stty.before'
VERBIA_HOST=tty VERBIA_PREFIX='$work/prefix' ${sound_env:-SDL_AUDIODRIVER=dummy} '$program'
echo \$? >'$work/rc.tmp'
stty -g >'$work/stty.after'
mv '$work/rc.tmp' '$work/rc'
sleep 30
RUN
  tm -f /dev/null new-session -d -s verbia -x "${1:-80}" -y "${2:-25}" "bash '$work/run.sh'"
  tm set-option -g extended-keys on >/dev/null 2>&1 || true
}

# Waits until the screen shows the text (a fixed string), at most 20 seconds.
wait_screen() {
  for _ in $(seq 200); do
    tm capture-pane -p -t verbia 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

wait_exit() {
  for _ in $(seq 200); do
    [ -f "$work/rc" ] && return 0
    sleep 0.1
  done
  fail "the program did not end"
}

# The modes (stty), the normal screen and a visible cursor are back once the program has ended.
check_terminal_restored() {
  cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes not restored: $(cat "$work/stty.before") / $(cat "$work/stty.after")"
  [ "$(tm display-message -p -t verbia '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(tm display-message -p -t verbia '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
}

# The process id of the program in the pane (the pane's shell is its parent).
program_pid() {
  pgrep -P "$(tm display-message -p -t verbia '#{pane_pid}')" -x verbia-html
}

# The recording of what was played is a whole WAV file; wav_check.py's options (--voiced N) may follow.
check_heard() {
  python3 "$source_dir/tests/scripts/wav_check.py" "$work/heard.wav" "$@" || fail "the recording of what was heard is wrong"
}
