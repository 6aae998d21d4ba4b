#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR/fuzz for a short fixed time each (FUZZ_SECONDS, default 10),
# from its seed corpus fuzz/corpus/NAME when there is one, as many at once as there are cores
# (FUZZ_JOBS). Fails when a target finds a crash.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export FUZZ_SECONDS=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-$(nproc)}

run_one() {  # run_one TARGET: prints its verdict, fails on a finding
  local target=$1 here=$2
  local name work
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  local seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  if (cd "$work" && "$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$work" "${seeds[@]}" \
        >"$work/log" 2>&1); then
    echo "fuzz $name: ${FUZZ_SECONDS}s clean"
    rm -rf "$work"
  else
    echo "fuzz $name FAILED"; tail -40 "$work/log"; rm -rf "$work"
    return 1
  fi
}
export -f run_one

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz"; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$here"
