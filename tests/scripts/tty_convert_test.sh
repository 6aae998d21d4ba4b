# The real program in a terminal (tmux): a file converted by typing, its bytes checked, the terminal
# left as it was found. The output's name has an accent: typed in UTF-8, shown in UTF-8, and the
# file made under its UTF-8 name; a slip in it is mended with Ctrl+Backspace, which a terminal sends
# as ^H. The text's name, longer than the console's key buffer, is pasted with its Enter: all of it
# arrives at once, and nothing of it is lost.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

long=$(printf 'texto%.0s' $(seq 30)).txt
printf 'ol\xe1\r\nm\xe3e\r\n' >"$work/$long"
start_program
wait_screen "Qual o nome do arquivo a gerar :"
tm send-keys -t verbia -l "saídax"
tm send-keys -t verbia C-h
tm send-keys -t verbia -l ".htm"
tm send-keys -t verbia Enter
wait_screen "Qual o nome do arquivo a gerar : saída.htm"
wait_screen "Digite o arquivo contendo o texto :"
tm set-buffer -b name "$long
"
tm paste-buffer -b name -t verbia
wait_screen "Deseja quebra de linha ?(S/N)"
tm send-keys -t verbia -l "s"
wait_exit

[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
printf '\r\nol&aacute;<br>\r\nm&atilde;e<br>\r\n' >"$work/expected.htm"
cmp "$work/expected.htm" "$work/saída.htm" || fail "output differs: $(ls "$work"; od -c "$work/saída.htm" | head)"
check_terminal_restored
echo "ok"
