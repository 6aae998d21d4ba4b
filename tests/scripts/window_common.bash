# Shared by the window scripts: a private Xvfb display running verbia-html on the window host, keys
# typed with xdotool, and pictures of the window taken with ImageMagick's import and read by
# window_screen.py. Sourced, not run (ctest runs the *.sh files). The last picture of each script is
# kept as BUILD/tests/window-shots/NAME.png.
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
program=$build/generator/verbia-html
here=$source_dir/tests/scripts
name=$(basename "$0" .sh)

for tool in Xvfb xdotool xwininfo import python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool not installed"; exit 0; }
done
[ -x "$program" ] || { echo "no program at $program"; exit 1; }

# A sanitizer build's leak check looks only at our own code, not at the desktop's libraries.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/window_lsan.supp"

work=$(mktemp -d /tmp/verbia-window-XXXXXX)
# What the program plays lands in one WAV file, whatever way it ends (check_heard).
export VERBIA_RECORD=$work/heard.wav
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the descriptor it is given. -noreset:
# the keys set below stay when their client disconnects, as no client may be connected at that moment.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "skipped: Xvfb did not start: $(tail -3 "$work/xvfb.log")"; exit 0; }
export DISPLAY=:$(head -1 "$work/display")
python3 "$here/window_keymap.py" || { echo "FAIL: the keymap could not be set"; exit 1; }

# Keeps a picture of the window (or of the whole screen: keep_shot root).
keep_shot() {
  mkdir -p "$build/tests/window-shots"
  local what=${1:-${window:-}}
  [ -n "$what" ] && timeout 10 import -window "$what" "$build/tests/window-shots/$name.png" 2>/dev/null
}

# A failure keeps what shows its cause beside the picture: the program's standard error and the X
# server's log, as NAME.stderr and NAME.xvfb.log.
fail() {
  echo "FAIL: $*"
  keep_shot
  local kept=$build/tests/window-shots/$name
  cp "$work/stderr" "$kept.stderr" 2>/dev/null
  cp "$work/xvfb.log" "$kept.xvfb.log" 2>/dev/null
  echo "--- kept: $kept.png, $kept.stderr, $kept.xvfb.log; standard error:"
  cat "$work/stderr" 2>/dev/null
  echo "--- the X server's log:"
  tail -20 "$work/xvfb.log" 2>/dev/null
  exit 1
}

# The program's window once it is shown, found by its class: SDL names the class after the program
# file (WM_CLASS "verbia-html"), while the title is the program's path cut at 79 characters, which
# from a deep build folder no longer holds the name.
find_window() { xdotool search --onlyvisible --class '^verbia-html$' 2>/dev/null | head -1; }

# Starts the program with standard input away from any terminal, so that the window host is the
# one chosen without VERBIA_HOST; its exit code lands in $work/rc. Extra arguments are environment
# settings for env (NAME=VALUE, -u NAME); the sound goes to SDL's dummy driver unless they say otherwise.
start_program() {
  # exec: the pid kept is the program's own, so that the clean-up at the end stops the program itself
  ( (cd "$work" && SDL_AUDIODRIVER=dummy exec env "$@" VERBIA_PREFIX="$work/prefix" "$program" \
     </dev/null >"$work/stdout" 2>"$work/stderr") &
   echo $! >"$work/pid"
   wait $!
   echo $? >"$work/rc.tmp"
   mv "$work/rc.tmp" "$work/rc") &
  for _ in $(seq 50); do
    [ -s "$work/pid" ] && break
    sleep 0.1
  done
  program_pid=$(cat "$work/pid")
  # A sanitizer build on a loaded machine starts slowly: up to a minute, ending as soon as the window is
  # there.
  window=""
  for _ in $(seq 600); do
    window=$(find_window)
    [ -n "$window" ] && break
    [ -f "$work/rc" ] && fail "the program ended with exit code $(cat "$work/rc") before its window appeared"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared within a minute"
  xdotool windowfocus --sync "$window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  width=$WIDTH
  height=$HEIGHT
}

# import waits for ever on a window that went away: a time limit, and a word when the program ended.
shot() {
  [ -f "$work/rc" ] && fail "the program ended early with exit code $(cat "$work/rc")"
  timeout 10 import -window "$window" -depth 8 "rgb:$work/screen.rgb" 2>/dev/null
}
screen() { python3 "$here/window_screen.py" "$work/screen.rgb" "$width" "$height" "$@"; }

# Waits until the cell (row, column, from 0) shows ink: the end of a question. At most 30 seconds.
wait_ink() {
  for _ in $(seq 150); do
    shot && screen ink "$1" "$2" && return 0
    sleep 0.2
  done
  fail "nothing ever appeared in row $1, column $2"
}

wait_exit() {
  for _ in $(seq 300); do
    [ -f "$work/rc" ] && return 0
    sleep 0.1
  done
  fail "the program did not end"
}

title() { xdotool getwindowname "$window" 2>/dev/null; }

# Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW), through Xlib.
close_window() { python3 "$here/window_close.py" "$window" || fail "could not send the close request"; }

# The recording of what was played is a whole WAV file; wav_check.py's options (--voiced N) may follow.
check_heard() {
  python3 "$here/wav_check.py" "$work/heard.wav" "$@" || fail "the recording of what was heard is wrong"
}
