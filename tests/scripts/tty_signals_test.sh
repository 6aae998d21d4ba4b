# Ways out by signal: SIGTERM ends the program with the terminal put back; SIGHUP (the terminal closed)
# is the user closing the window, exit code 255.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

start_program
wait_screen "Qual o nome do arquivo a gerar :"
kill -TERM "$(program_pid)"
wait_exit
[ "$(cat "$work/rc")" = 143 ] || fail "SIGTERM: exit code $(cat "$work/rc")"
check_heard
check_terminal_restored

tm kill-server
rm -f "$work/rc"
start_program
wait_screen "Qual o nome do arquivo a gerar :"
kill -HUP "$(program_pid)"
wait_exit
[ "$(cat "$work/rc")" = 255 ] || fail "SIGHUP: exit code $(cat "$work/rc")"
check_heard
check_terminal_restored
echo "ok"
