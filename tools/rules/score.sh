#!/bin/bash
# score.sh BUILD_DIR [SHOW]: transcribe the words of both dev lexicons with verbia-tool and the rules and
# exceptions of data/, then score them with g2p-score (phones against WikiPron, stress against the stress
# lexicon). SHOW is how many wrong words g2p-score prints (default 15).
# RULES and EXCEPTIONS name other data files; WIKIPRON and STRESS other lexicons (a half of halves.py, say).
set -euo pipefail
build=${1:?usage: score.sh BUILD_DIR [SHOW]}
show=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shared=${VERBIA_SHARED:-/work/shared}
rules=${RULES:-$root/data/regras.rgr}
exceptions=${EXCEPTIONS:-$root/data/portug.exc}
wikipron=${WIKIPRON:-$shared/data/wikipron_pt_br_broad.dev.tsv}
stress=${STRESS:-$shared/data/stress_lexicon_pt_br.dev.tsv}
tool=$build/tools/verbia-tool/verbia-tool
[ -x "$tool" ] || { echo "score.sh: $tool not built (cmake --build $build --target verbia-tool)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cut -f1 "$wikipron" | sort -u > "$work/wikipron.words"
awk -F'\t' 'NR > 1 { print $1 }' "$stress" | sort -u > "$work/stress.words"
"$tool" phonetic "$rules" "$exceptions" < "$work/wikipron.words" > "$work/wikipron.tsv"
"$tool" phonetic "$rules" "$exceptions" < "$work/stress.words" > "$work/stress.tsv"
"$shared/tools/g2p-score" "$work/wikipron.tsv" --wikipron "$wikipron" --show "$show"
"$shared/tools/g2p-score" "$work/stress.tsv" --stress "$stress" --show "$show"
