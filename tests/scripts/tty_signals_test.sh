# Ways out by signal, with the sound device open and without one: SIGTERM and SIGINT end the program
# as they end any process (143, 130) with the terminal put back, and at the second question leave no
# output file behind; SIGHUP (the terminal closed) is the user closing the window, exit code 255.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tty_common.bash"

# signal_run SIGNAL EXPECTED_CODE SOUND: SOUND "on" records to a file and waits for the device to be
# open before the signal; "off" names a driver that does not exist, so the program runs silent.
signal_run() {
  local signal=$1 expected=$2 sound=$3
  rm -f "$work/rc" "$work/sound.raw" "$work/heard.wav"
  if [ "$sound" = on ]; then
    sound_env="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$work/sound.raw'"
  else
    sound_env="SDL_AUDIODRIVER=none-such"
  fi
  start_program
  wait_screen "Programa Gerador de H T M L"  # the banner, spoken while it shows
  if [ "$sound" = on ]; then
    for _ in $(seq 200); do [ -f "$work/sound.raw" ] && break; sleep 0.1; done
    [ -f "$work/sound.raw" ] || fail "SIG$signal: the sound device never opened"
  fi
  kill -"$signal" "$(program_pid)"
  wait_exit
  [ "$(cat "$work/rc")" = "$expected" ] || fail "SIG$signal, sound $sound: exit code $(cat "$work/rc")"
  [ "$sound" = on ] && check_heard
  check_terminal_restored
  tm kill-server
}

signal_run TERM 143 on
signal_run INT 130 on
signal_run TERM 143 off
signal_run HUP 255 on

# At the second question the output is only named: a signal there leaves no file behind.
unset sound_env
rm -f "$work/rc"
start_program
# Enter during the welcome only silences it: the question comes at once.
wait_screen "Programa Gerador de H T M L"
tm send-keys -t verbia Enter
wait_screen "Qual o nome do arquivo a gerar :"
tm send-keys -t verbia -l "novo.htm"
tm send-keys -t verbia Enter
wait_screen "Digite o arquivo contendo o texto :"
kill -TERM "$(program_pid)"
wait_exit
[ "$(cat "$work/rc")" = 143 ] || fail "SIGTERM at the second question: exit code $(cat "$work/rc")"
[ ! -e "$work/novo.htm" ] || fail "SIGTERM at the second question left novo.htm behind"
check_terminal_restored
echo "ok"
