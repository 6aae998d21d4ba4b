#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR/fuzz for a short fixed time each (FUZZ_SECONDS, default 10),
# from its seed corpus fuzz/corpus/NAME when there is one. Fails when a target finds a crash.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-10}
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  echo "fuzz $name for ${seconds}s"
  if ! (cd "$work" && "$target" -max_total_time="$seconds" -print_final_stats=0 "$work" "${seeds[@]}" \
        >"$work/log" 2>&1); then
    echo "fuzz $name FAILED"; tail -40 "$work/log"; status=1
  fi
  rm -rf "$work"
done
exit $status
