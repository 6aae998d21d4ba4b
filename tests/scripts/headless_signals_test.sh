# The headless host ends on SIGTERM, SIGINT and SIGHUP as any process does (143, 130, 129), also once
# the sound device is open: SDL's audio start-up must not take those signals over.
set -u
build=$(cd "$1" && pwd)
program=$build/generator/verbia-html
[ -x "$program" ] || { echo "no program at $program"; exit 1; }
work=$(mktemp -d /tmp/verbia-headless-XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for case in TERM:143 INT:130 HUP:129; do
  signal=${case%%:*} expected=${case#*:}
  rm -f "$work/sound.raw"
  # A job started with & ignores SIGINT unless told otherwise: env gives it back its default.
  VERBIA_HOST=headless VERBIA_PREFIX="$work/prefix" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
    env --default-signal=INT "$program" </dev/null >/dev/null 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 300); do [ -s "$work/sound.raw" ] && break; sleep 0.1; done
  [ -s "$work/sound.raw" ] || { echo "FAIL: SIG$signal: no sound was played"; cat "$work/stderr"; exit 1; }
  kill -"$signal" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: SIG$signal did not end the program within 10 seconds"
    exit 1
  fi
  wait "$pid" 2>/dev/null  # bash would report the signal on its own standard error
  rc=$?
  pid=
  [ "$rc" = "$expected" ] || { echo "FAIL: SIG$signal: exit code $rc, not $expected"; exit 1; }
done
echo "ok"
