# The rules tools run the product's code: tools/rules/units.py hands its files to `verbia-tool units --cut`
# (the synthesiser's own unit reader), and the translator that tools/rules/openvowels.py carries gives the
# same transcriptions as `verbia-tool phonetic` with data/regras.rgr and data/portug.exc on a fixed word
# list (rules_tools_words.txt), so that a change of the translator or of the rules file's syntax that the
# script's copy does not follow is caught here rather than in its measures.
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
tool=$build/tools/verbia-tool/verbia-tool
[ -x "$tool" ] || { echo "no verbia-tool at $tool"; exit 1; }
work=$(mktemp -d /tmp/verbia-rules-tools-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VERBIA_PREFIX=$work/prefix VERBIA_TOOL=$tool

# Two files, the second without a final line end; a line without a tab is passed over, "_," becomes a
# pause, "|" the bar's unit, and a "/" ends a unit of more than 8 characters.
printf 'casa\t[ k/A/ z/a]\na casa, b\t[a][ k/A/ z/a][_,][ /_b]\nsem tabulação\nx|y\t[ /_x][|][ /_y]\n' >"$work/a"
printf 'longo\t[ abcdefghi/jk]\ncasa\t[ k/A/ z/a]' >"$work/b"
python3 "$source_dir/tools/rules/units.py" "$work/a" "$work/b" >"$work/units" 2>"$work/summary" ||
  fail "units.py exited with $?: $(cat "$work/summary")"
expected=$(printf '3\tkA\n3\tza\n1\t_TRACO\n1\t_b\n1\t_x\n1\t_y\n1\ta\n1\tabcdefghi\n1\tjk')
[ "$(cat "$work/units")" = "$expected" ] || fail "units.py printed:
$(cat "$work/units")"
[ "$(cat "$work/summary")" = "units: 9 distinct (5 for the diphone database, 4 recorded characters), 13 in all" ] ||
  fail "units.py summary: $(cat "$work/summary")"

"$tool" phonetic "$source_dir/data/regras.rgr" "$source_dir/data/portug.exc" \
  <"$source_dir/tests/scripts/rules_tools_words.txt" >"$work/phonetic" || fail "verbia-tool phonetic exited with $?"
python3 - "$source_dir" "$work/phonetic" <<'PY' || exit 1
import sys
source_dir, phonetic = sys.argv[1], sys.argv[2]
sys.path.insert(0, source_dir + '/tools/rules')
import openvowels as ov
rules = ov.Rules(ov.read_lines(source_dir + '/data/regras.rgr'))
exceptions = ov.read_exceptions(source_dir + '/data/portug.exc')
words = differ = 0
for line in open(phonetic, encoding='utf-8'):
    word, _, program = line.rstrip('\n').partition('\t')
    item = ov.item_of(word, exceptions)
    script = None if item is None else ov.transcription(rules.convert(item))
    words += 1
    if script != program:
        differ += 1
        print(f'FAIL: {word}: verbia-tool phonetic {program}, openvowels.py {script}')
if words < 200:
    print(f'FAIL: only {words} words transcribed')
    sys.exit(1)
sys.exit(1 if differ else 0)
PY
echo "ok"
