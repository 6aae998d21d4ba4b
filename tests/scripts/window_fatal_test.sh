# The fatal run-time error in the window: writing to a full disk (/dev/full) brings up the desktop's
# message box over the window, its text also on standard error; Enter on the box ends the program
# with the error's number.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_common.bash"

printf 'abc\r\n' >"$work/t.txt"
start_program VERBIA_HOST=window
wait_ink 3 31
xdotool type --delay 40 "/dev/full"
xdotool key Return
wait_ink 4 34
xdotool type --delay 40 "t.txt"
xdotool key Return
wait_ink 5 28
xdotool type "s"
box=""
for _ in $(seq 100); do
  box=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Erro\":" { print $1 }')
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no message box titled Erro"
keep_shot root
[ -f "$work/rc" ] && fail "the program ended before the box was acknowledged"
grep -qF "Erro: Runtime error 101 at writeTextTo" "$work/stderr" || fail "the error is not on standard error"
xdotool windowfocus --sync "$((box))"
xdotool key Return
wait_exit
[ "$(cat "$work/rc")" = 101 ] || fail "exit code $(cat "$work/rc")"
echo "ok"
