# Ctrl+Break (Ctrl+Pause) in the window: the program ends with 255 but its window stays, titled
# "(Programa terminado - ...)", until the user closes it; in that state Alt+F4 is a key of the program
# and does not close the window (without a window manager it reaches the program as a key). Before
# that, the console's colours from the settings (yellow on blue, red and blue the right way round) and
# a resize: the picture comes back whole.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_common.bash"

mkdir -p "$work/prefix/drive_c/windows"
printf '%s\r\n' '[TRADUTOR]' 'DIRLETRAS=c:\verbia\som\letras' 'DIRDIFONES=c:\verbia\som\difones' \
  '[NAVORA]' 'DIRNAVORA=c:\verbia\som\navora\' '[VIDEO]' 'CORFUNDO=1' 'CORLETRA=14' \
  >"$work/prefix/drive_c/windows/VERBIA.INI"
start_program VERBIA_HOST=window
wait_ink 3 31
screen blend ffff00 0000ff || fail "not yellow text on blue"
xdotool type --delay 40 "abc"
wait_ink 3 35
xdotool windowsize --sync "$window" 300 100
xdotool windowsize --sync "$window" "$width" "$height"
# The program puts its picture up again when it next handles its events, which on a busy machine may
# be a while after the resize: the cells are looked at until they are all back, for at most 30 seconds.
whole=""
for _ in $(seq 150); do
  shot && whole=yes
  for cell in "0 0" "1 0" "3 0" "3 31" "3 35"; do
    [ -n "$whole" ] && ! screen ink $cell && whole="" && missing=$cell
  done
  [ -n "$whole" ] && break
  sleep 0.2
done
[ -n "$whole" ] || fail "cell ${missing:-?} is blank after the resize"
xdotool key ctrl+Pause
for _ in $(seq 100); do
  case "$(title)" in "(Programa terminado - "*) break ;; esac
  sleep 0.1
done
# The title is the program's path as a DOS name, cut at 79 characters.
path='Z:\'$(echo "$program" | cut -c2- | tr / '\\')
expected="(Programa terminado - ${path:0:79})"
[ "$(title)" = "$expected" ] || fail "title after Ctrl+Break: $(title), not $expected"
xdotool key alt+F4
sleep 1
[ -f "$work/rc" ] && fail "Alt+F4 closed the window after Ctrl+Break"
keep_shot
close_window
wait_exit
[ "$(cat "$work/rc")" = 255 ] || fail "exit code $(cat "$work/rc")"
check_heard
echo "ok"
