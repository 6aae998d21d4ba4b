# Closing the window while the program runs ends it with 255: the close button (the window manager's
# WM_DELETE_WINDOW, which is also what Alt+F4 becomes under a window manager) and Alt+F4 reaching the
# program as a key (no window manager). The second run uses the 20-point font: the window is then
# 80 x 25 cells of 12 x 24 pixels. SIGTERM, once the sound device is open, ends the program as it ends
# any process (143), window and all. A font that cannot be opened keeps the window host from starting,
# with a message that says so.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_common.bash"

for how in close-button alt-f4; do
  rm -f "$work/rc" "$work/pid"
  case $how in
    close-button) start_program VERBIA_HOST=window ;;
    alt-f4)
      start_program VERBIA_HOST=window VERBIA_WINDOW_FONT_SIZE=20
      [ "${width}x$height" = 960x600 ] || fail "a 20-point window of ${width}x$height, not 960x600"
      ;;
  esac
  wait_ink 3 31
  case $how in
    close-button) close_window ;;
    alt-f4) xdotool key alt+F4 ;;
  esac
  wait_exit
  [ "$(cat "$work/rc")" = 255 ] || fail "$how: exit code $(cat "$work/rc")"
  check_heard
  [ -n "$(find_window)" ] && fail "$how: the window is still there"
done

rm -f "$work/rc" "$work/pid" "$work/sound.raw"
start_program VERBIA_HOST=window SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
for _ in $(seq 300); do [ -s "$work/sound.raw" ] && break; sleep 0.1; done
[ -s "$work/sound.raw" ] || fail "SIGTERM: the sound device never opened"
kill -TERM "$program_pid"
wait_exit
[ "$(cat "$work/rc")" = 143 ] || fail "SIGTERM: exit code $(cat "$work/rc")"
[ -n "$(find_window)" ] && fail "SIGTERM: the window is still there"

window=""
(cd "$work" && VERBIA_HOST=window VERBIA_WINDOW_FONT=/nonexistent/font.ttf VERBIA_PREFIX="$work/prefix" \
   SDL_AUDIODRIVER=dummy timeout 20 "$program" </dev/null >"$work/stdout" 2>"$work/stderr")
rc=$?
[ "$rc" != 0 ] && [ "$rc" != 124 ] || fail "with no font: exit code $rc"
grep -q "/nonexistent/font.ttf cannot be opened" "$work/stderr" || fail "with no font, no word of it"
grep -q 'the host "window" (VERBIA_HOST) could not start' "$work/stderr" || fail "with no font, no word of the host"
echo "ok"
