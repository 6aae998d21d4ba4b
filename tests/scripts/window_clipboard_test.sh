# The desktop's clipboard from the window: Ctrl+Insert in the line editor puts the typed name on it
# in UTF-8 (read back with xclip), and Shift+Insert takes the first line of what another program put
# there, accented, as the next name. The file converted under those names proves the round trip.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_common.bash"
command -v xclip >/dev/null || { echo "skipped: xclip not installed"; exit 0; }

printf 'a\xe7\xfacar\r\n' >"$work/entrada-é.txt"
start_program VERBIA_HOST=window
wait_ink 3 31
xdotool type --delay 40 "saída.htm"
xdotool key ctrl+Insert
for _ in $(seq 50); do
  [ "$(xclip -o -selection clipboard 2>/dev/null)" = "saída.htm" ] && break
  sleep 0.1
done
[ "$(xclip -o -selection clipboard 2>/dev/null)" = "saída.htm" ] ||
  fail "the clipboard holds $(xclip -o -selection clipboard 2>&1 | od -c | head -3)"
xdotool key Return
wait_ink 4 34
printf 'entrada-é.txt\nsegunda linha\n' | xclip -i -selection clipboard 2>/dev/null
xdotool key shift+Insert
wait_ink 4 48                      # the pasted name ends in column 49
keep_shot
xdotool key Return
wait_ink 5 28
xdotool type "n"
wait_exit
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
printf '\r\na&ccedil;&uacute;car\r\n' >"$work/expected.htm"
cmp "$work/expected.htm" "$work/saída.htm" || fail "output differs: $(ls "$work"; od -c "$work/saída.htm" | head)"
echo "ok"
