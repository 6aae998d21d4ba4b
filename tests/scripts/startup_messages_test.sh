# Starts that cannot go on say what is really wrong, in Portuguese and in English, and end with 1:
# a terminal on standard input whose output goes to a pipe, TERM=dumb, the terminal host chosen with
# standard input closed, a data folder name too long. The terminal cases run under script(1), which
# gives the program a terminal of its own.
set -u
build=$(cd "$1" && pwd)
program=$build/generator/verbia-html
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
work=$(mktemp -d /tmp/verbia-startup-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# check WHAT COMMAND PORTUGUESE ENGLISH: COMMAND (run by bash, with $P the program) writes its
# standard error to $work/err and its exit code to $work/rc.
check() {
  local what=$1 command=$2 portuguese=$3 english=$4
  rm -f "$work/err" "$work/rc"
  # script(1) runs its command with $SHELL, which may be dash: the commands here are bash's.
  env -u DISPLAY -u WAYLAND_DISPLAY -u VERBIA_HOST SHELL=/bin/bash P="$program" W="$work" VERBIA_PREFIX="$work/prefix" \
    TERM=xterm SDL_AUDIODRIVER=dummy bash -c "$command" </dev/null >/dev/null 2>&1
  local rc err
  rc=$(cat "$work/rc" 2>/dev/null || echo none)
  err=$(cat "$work/err" 2>/dev/null)
  if [ "$rc" != 1 ] || ! grep -qF -- "$portuguese" <<<"$err" || ! grep -qF -- "$english" <<<"$err"; then
    echo "FAIL: $what: exit code $rc, standard error:"
    echo "$err"
    failed=1
  fi
}

if command -v script >/dev/null; then
  # In a terminal whose output is piped on: "verbia-html | cat".
  check "output to a pipe" \
    'script -qec "\"\$P\" 2>\"\$W/err\" | cat; echo \${PIPESTATUS[0]} >\"\$W/rc\"" /dev/null' \
    "a saida padrao nao e um terminal" "standard output is not a terminal"
  check "TERM=dumb" \
    'script -qec "TERM=dumb \"\$P\" 2>\"\$W/err\"; echo \$? >\"\$W/rc\"" /dev/null' \
    "TERM=dumb, que nao move o cursor" "TERM=dumb, which cannot move the cursor"
else
  echo "script (util-linux) not installed: the terminal cases are skipped"
fi
check "the terminal host with standard input closed" \
  'VERBIA_HOST=tty "$P" <&- 2>"$W/err"; echo $? >"$W/rc"' \
  "a entrada padrao esta fechada" "standard input is closed"
long=$work/$(printf 'p%.0s' $(seq 5000))
check "VERBIA_PREFIX too long" \
  "VERBIA_PREFIX='$long' \"\$P\" 2>\"\$W/err\"; echo \$? >\"\$W/rc\"" \
  "VERBIA_PREFIX e longa demais (5" "VERBIA_PREFIX is too long (5"

[ "$failed" = 0 ] && echo "ok"
exit "$failed"
