#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ (built in BUILD_DIR/fuzz) for a short fixed time each (FUZZ_SECONDS,
# default 10), from its seed corpus fuzz/corpus/NAME when there is one, as many at once as there are
# cores (FUZZ_JOBS). Fails when a target finds a crash or a hang (one input running FUZZ_TIMEOUT
# seconds); the input is kept in BUILD_DIR/fuzz-findings/NAME/ and its path printed, so that it can be
# replayed (TARGET FILE).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export FUZZ_SECONDS=${FUZZ_SECONDS:-10}
# One input that runs this long is a hang, a finding like a crash (libFuzzer's own limit is 20 minutes,
# and its total time is only looked at between inputs).
export FUZZ_TIMEOUT=${FUZZ_TIMEOUT:-30}
jobs=${FUZZ_JOBS:-$(nproc)}

run_one() {  # run_one TARGET HERE FINDINGS: prints its verdict, fails on a finding
  local target=$1 here=$2
  local name work findings
  name=$(basename "$target"); name=${name#fuzz_}
  findings=$3/$name
  work=$(mktemp -d)
  mkdir -p "$findings" "$work/corpus"
  touch "$work/started"
  local seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  if (cd "$work" && "$target" -max_total_time="$FUZZ_SECONDS" -timeout="$FUZZ_TIMEOUT" -print_final_stats=0 \
        -artifact_prefix="$findings/" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1); then
    echo "fuzz $name: ${FUZZ_SECONDS}s clean"
    rm -rf "$work"
    rmdir "$findings" 2>/dev/null || true
  else
    echo "fuzz $name FAILED"; tail -40 "$work/log"
    local found
    find "$findings" -type f -newer "$work/started" | while read -r found; do
      echo "fuzz $name: the input is kept in $found (replay: $target $found)"
    done
    rm -rf "$work"
    return 1
  fi
}
export -f run_one

# The targets the source tree defines (fuzz/AREA__NAME.cpp), not whatever an older build left in the
# folder: a target renamed or removed does not run on from a stale binary, and one not built fails.
targets=()
for source in "$here"/*__*.cpp; do
  name=$(basename "$source" .cpp)
  [ -x "$build/fuzz/fuzz_$name" ] || { echo "fuzz $name: not built in $build/fuzz" >&2; exit 1; }
  targets+=("$build/fuzz/fuzz_$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $here"; exit 1; }
findings=$build/fuzz-findings
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2" "$3"' _ {} "$here" "$findings"
