# The real program in a window on a private X display: chosen without VERBIA_HOST (a display, no
# terminal), a file converted by typing an accented name (and a Backspace), the file's bytes checked;
# on the way, the caret at the end of the question, and the screen in the console's colours (light
# grey on black).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_common.bash"

printf 'ol\xe1\r\nm\xe3e\r\n' >"$work/texto.txt"
start_program -u VERBIA_HOST
wait_ink 3 31                      # "Qual o nome do arquivo a gerar :" ends in column 32
for _ in $(seq 50); do             # the caret shows while the program waits for the name
  shot && screen caret 3 33 && break
  sleep 0.2
done
screen caret 3 33 || fail "no caret after the first question"
screen blend c0c0c0 000000 || fail "not light grey text on black"

xdotool type --delay 40 "saídx"
xdotool key BackSpace
xdotool type --delay 40 "a.htm"
xdotool key Return
wait_ink 4 34                      # "Digite o arquivo contendo o texto :"
xdotool type --delay 40 "texto.txt"
xdotool key Return
wait_ink 5 28                      # "Deseja quebra de linha ?(S/N)"
keep_shot
xdotool type "s"
wait_exit

[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
check_heard --voiced 1000
printf '\r\nol&aacute;<br>\r\nm&atilde;e<br>\r\n' >"$work/expected.htm"
cmp "$work/expected.htm" "$work/saída.htm" || fail "output differs: $(ls "$work"; od -c "$work/saída.htm" | head)"
echo "ok"
