# A terminal smaller than 80 x 25: the view follows the caret; a resize redraws the whole screen.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

start_program 50 12
wait_screen "nome do arquivo a gerar :"
tm send-keys -t verbia -l "um-nome-bem-comprido.htm"
wait_screen "um-nome-bem-comprido.htm"  # typed past column 50: the view moved to the caret
tm resize-window -t verbia -x 80 -y 25
wait_screen "Qual o nome do arquivo a gerar : um-nome-bem-comprido.htm"
wait_screen "Programa Gerador de H T M L - Versao Verbia"
tm send-keys -t verbia 'C-\'
wait_screen "Programa Gerador"
tm send-keys -t verbia C-q
wait_exit
[ "$(cat "$work/rc")" = 255 ] || fail "exit code $(cat "$work/rc")"
check_terminal_restored
echo "ok"
