# Ctrl+Break in a terminal (its substitute Ctrl+\): the program ends, the window stays with the final
# title until the user closes it (Ctrl+Q), the exit code is 255 and the terminal is left as found.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

start_program
wait_screen "Qual o nome do arquivo a gerar :"
tm send-keys -t verbia 'C-\'
for _ in $(seq 100); do
  title=$(tm display-message -p -t verbia '#{pane_title}')
  case $title in "(Programa terminado - "*) break ;; esac
  sleep 0.1
done
case $title in "(Programa terminado - "*) ;; *) fail "final title not shown: '$title'" ;; esac
[ -f "$work/rc" ] && fail "the program ended before the window was closed"
tm send-keys -t verbia C-q
wait_exit
[ "$(cat "$work/rc")" = 255 ] || fail "exit code $(cat "$work/rc")"
check_terminal_restored
echo "ok"
