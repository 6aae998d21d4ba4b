#!/usr/bin/env bash
# remake.sh BUILD_DIR [RULES]: grow the open e and o lines of RULES (default data/regras.rgr) again with
# families.py from all the dev words of both lexicons, Debian's hunspell dictionary and wbrazilian, and write
# them into RULES in place; then score the result with score.sh. Takes about eight minutes and 5 GB.
# Run on its own output it writes the same file.
set -euo pipefail
build=${1:?usage: remake.sh BUILD_DIR [RULES]}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rules=${2:-$root/data/regras.rgr}
shared=${VERBIA_SHARED:-/work/shared}
wikipron=$shared/data/wikipron_pt_br_broad.dev.tsv
stress=$shared/data/stress_lexicon_pt_br.dev.tsv
tool=$build/tools/verbia-tool/verbia-tool
[ -x "$tool" ] || { echo "remake.sh: $tool not built (cmake --build $build --target verbia-tool)" >&2; exit 2; }
for f in /usr/share/hunspell/pt_BR.dic /usr/share/dict/brazilian; do
  [ -r "$f" ] || { echo "remake.sh: no $f (Debian packages hunspell-pt-br and wbrazilian: ./dev.sh build)" >&2; exit 2; }
done
out=$(mktemp "$rules.XXXXXX")
trap 'rm -f "$out"' EXIT
python3 "$here/families.py" "$rules" "$root/data/portug.exc" "$out" --tool "$tool" \
  --wikipron "$wikipron" --stress "$stress" \
  --adverbs /usr/share/dict/brazilian --adverbs "$wikipron" --adverbs "$stress"
cat "$out" > "$rules"
RULES=$rules "$here/score.sh" "$build" 0
