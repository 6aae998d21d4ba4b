#!/usr/bin/env bash
# bench/translator/run.sh BUILD_DIR [WORDS]
# Transcribes every word of WORDS (default /usr/share/dict/brazilian, Debian's wbrazilian, 275,502
# words) with `verbia-tool phonetic` and with espeak-ng's Brazilian voice (`-q -x -v pt-br`, the whole
# list as one input), in the same run, and prints both times and their ratio. Target: 50 or more.
# Also prints the heap the loaded rules and exceptions take.
# VERBIA_TOOL, VERBIA_RULES and VERBIA_EXCEPTIONS, when set, name another tool binary or data files.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [WORDS]}
words=${2:-/usr/share/dict/brazilian}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
tool=${VERBIA_TOOL:-$build/tools/verbia-tool/verbia-tool}
memory=$build/bench/translator/verbia_bench_translator_memory
[ -x "$tool" ] || { echo "no $tool: build the target verbia-tool first" >&2; exit 1; }
[ -x "$memory" ] || { echo "no $memory: build the target verbia_bench_translator_memory first" >&2; exit 1; }
[ -r "$words" ] || { echo "no word list $words (Debian package wbrazilian)" >&2; exit 1; }
command -v espeak-ng >/dev/null || { echo "espeak-ng is not installed" >&2; exit 1; }

# The staged data folder's rules when there are any, else the repository's files.
difones=$build/stage/drive_c/verbia/som/difones
rules=${VERBIA_RULES:-$difones/regras.rgr}
exceptions=${VERBIA_EXCEPTIONS:-$difones/portug.exc}
[ -r "$rules" ] || rules=$source_dir/data/regras.rgr
[ -r "$exceptions" ] || exceptions=$source_dir/data/portug.exc
[ -r "$rules" ] && [ -r "$exceptions" ] || { echo "no regras.rgr / portug.exc found" >&2; exit 1; }

work=$(mktemp -d /tmp/verbia-bench-translator.XXXXXX)
trap 'rm -rf "$work"' EXIT
export VERBIA_PREFIX=$work/prefix   # a data folder of its own: no settings of the user's

seconds() {  # seconds COMMAND... : wall time of one run, stdout discarded
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

count=$(wc -l < "$words")
# Best of three for ours (it is short and the machine is shared); espeak once, it takes long enough.
best=""
for _ in 1 2 3; do
  t=$(seconds bash -c '"$0" phonetic "$1" "$2" < "$3"' "$tool" "$rules" "$exceptions" "$words")
  if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
done
espeak=$(seconds bash -c 'espeak-ng -q -x -v pt-br < "$0"' "$words")

printf 'words                 %d (%s)\n' "$count" "$words"
printf 'rules                 %d lines (%s)\n' "$(tr -cd '\r' < "$rules" | wc -c)" "$rules"
printf 'exceptions            %d lines (%s)\n' "$(tr -cd '\r' < "$exceptions" | wc -c)" "$exceptions"
# The heap the loaded rules and exceptions take, counted by glibc around their loading.
"$memory" "$(realpath "$rules")" "$(realpath "$exceptions")" | sed 's/^/in memory: /'
awk -v n="$count" -v ours="$best" -v theirs="$espeak" 'BEGIN {
  printf "verbia-tool phonetic  %.3f s  (%.0f words/s)\n", ours, n / ours
  printf "espeak-ng -x pt-br    %.3f s  (%.0f words/s)\n", theirs, n / theirs
  printf "ratio                 %.1f times faster (target: 50)\n", theirs / ours
}'
