# Ctrl+Break in a terminal (its substitute Ctrl+\): the program ends, the window stays with the final
# title until the user closes it (Ctrl+Q), the exit code is 255 and the terminal is left as found. A
# terminal shows no title to many, and none is heard: the last row says that the program has ended and
# which key closes it, and the voice says so once (checked in the recording of what was heard, when the
# voice is staged).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

ended="Programa terminado. Para fechar, tecle Ctrl+Q."
start_program
wait_screen "Qual o nome do arquivo a gerar :"
tm send-keys -t verbia 'C-\'
for _ in $(seq 100); do
  title=$(tm display-message -p -t verbia '#{pane_title}')
  case $title in "(Programa terminado - "*) break ;; esac
  sleep 0.1
done
case $title in "(Programa terminado - "*) ;; *) fail "final title not shown: '$title'" ;; esac
wait_screen "$ended"
[ "$(tm capture-pane -p -t verbia | sed -n 25p | sed 's/ *$//')" = "$ended" ] || fail "the final line is not on the last row"
# What is said takes about three seconds; then a while more, in which nothing may be said again.
sleep 5
[ -f "$work/rc" ] && fail "the program ended before the window was closed"
tm send-keys -t verbia C-q
wait_exit
[ "$(cat "$work/rc")" = 255 ] || fail "exit code $(cat "$work/rc")"
check_terminal_restored
staged=$build/stage/drive_c/verbia/som/letras
if [ -f "$staged/_FIMPROG.wav" ]; then
  check_heard --in-order "$staged/_FIMPROG.wav" "$staged/_FECHAR.wav" "$staged/_17.wav" --once
else
  check_heard
fi
echo "ok"
