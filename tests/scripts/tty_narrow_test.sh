# A terminal narrower than 80 columns (60 x 20): the view follows the caret to the right while a long
# name is typed, and comes back to the left edge when the caret does: Home in the field, and the next
# question, which is then read from its first word.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

printf 'ol\xe1\r\n' >"$work/texto.txt"
name=nome-de-arquivo-bem-comprido-1.htm  # 34 characters: the caret ends in column 68
start_program 60 20
wait_screen "Qual o nome do arquivo a gerar :"
tm send-keys -t verbia -l "$name"
wait_screen "comprido-1.htm"
tm capture-pane -p -t verbia | grep -qF "Qual o nome" && fail "the view did not follow the caret to the right"
tm send-keys -t verbia Home
wait_screen "Qual o nome do arquivo a gerar : nome-de-arquivo"
tm send-keys -t verbia End Enter
wait_screen "Digite o arquivo contendo o texto :"
tm send-keys -t verbia -l "texto.txt"
tm send-keys -t verbia Enter
wait_screen "Deseja quebra de linha ?(S/N)"
tm send-keys -t verbia -l "n"
wait_exit
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
[ -f "$work/$name" ] || fail "no $name written"
check_terminal_restored
echo "ok"
