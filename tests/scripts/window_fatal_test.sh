# The fatal run-time error in the window: writing to a full disk (/dev/full) brings up the message box,
# drawn by the program inside its own window in its own font (so it shows on a desktop without the X
# server's core fonts): the caption "Erro" on a red bar, the error's text, the button. Its text is
# also on standard error. Enter on the box, and in a second run the desktop's close request, end the
# program with the error's number.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_common.bash"

text="Runtime error 101 at writeTextTo"
# The ink of a text: a cell with ink for each character, none for a blank.
pattern() { printf '%s' "$1" | tr -c ' ' '#' | tr ' ' '.'; }

printf 'abc\r\n' >"$work/t.txt"
for answer in Return close; do
  rm -f "$work/rc" "$work/pid" "$work/stderr"
  start_program VERBIA_HOST=window
  wait_ink 3 31
  xdotool type --delay 40 "/dev/full"
  xdotool key Return
  wait_ink 4 34
  xdotool type --delay 40 "t.txt"
  xdotool key Return
  wait_ink 5 28
  xdotool type "s"
  # The box: its text on a row of its own, the caption two rows above, the button two rows below.
  text_row=""
  for _ in $(seq 100); do
    shot && screen ink-rows >"$work/rows"
    text_row=$(grep -n -F -- "$(pattern "$text")" "$work/rows" | head -1 | cut -d: -f1)
    [ -n "$text_row" ] && break
    sleep 0.1
  done
  [ -n "$text_row" ] || fail "no box showing \"$text\" in the window"
  text_row=$((text_row - 1))
  line() { sed -n "$(($1 + 1))p" "$work/rows"; }
  prefix=$(line "$text_row" | grep -o -- "^[.]*")
  left=$((${#prefix} - 2))
  caption=$(line $((text_row - 2)))
  [ "${caption:left+1:5}" = "####." ] || fail "no caption Erro above the text: $caption"
  [ "$(screen colour $((text_row - 2)) "$left")" = a00000 ] || fail "the caption bar is not red"
  [ "$(screen colour "$text_row" "$left")" = c0c0c0 ] || fail "the box is not grey"
  button=$(line $((text_row + 2)))
  [ "$(printf '%s' "$button" | tr -d .)" = "##" ] || fail "no button under the text: $button"
  keep_shot
  [ -f "$work/rc" ] && fail "the program ended before the box was acknowledged"
  grep -qF "Erro: $text" "$work/stderr" || fail "the error is not on standard error"
  if [ "$answer" = close ]; then
    close_window
  else
    xdotool key Return
  fi
  wait_exit
  [ "$(cat "$work/rc")" = 101 ] || fail "exit code $(cat "$work/rc") after $answer"
  check_heard
done
echo "ok"
