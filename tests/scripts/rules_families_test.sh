#!/usr/bin/env bash
# rules_families_test.sh BUILD_DIR SOURCE_DIR: tools/rules/families.py reads a hunspell dictionary the way
# hunspell expands it (strip, add, condition, the cross product of a prefix and a suffix) and labels open the
# forms whose old spelling had an acute on ei or oi. A small dictionary of its own; python3 only.
set -euo pipefail
source_dir=${2:?usage: rules_families_test.sh BUILD_DIR SOURCE_DIR}
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/t.aff" <<'AFF'
SET UTF-8
SFX a Y 3
SFX a   ar   o      ar
SFX a   ar   a      ar
SFX a   r    va     [^c]ar
SFX B N 1
SFX B   0    s      [aeiou]
PFX R Y 1
PFX R   0    re     .
AFF
printf '3\ngostar/aR\nbola/B\nficar/a\n' > "$work/t.dic"
python3 - "$source_dir/tools/rules" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import families as F
stems, analyses = F.load_dictionary(sys.argv[2] + '/t.dic', sys.argv[2] + '/t.aff')
forms = set(analyses)
want = {'gostar', 'gosto', 'gosta', 'gostava', 'regostar', 'regosto', 'regosta', 'regostava',
        'bola', 'bolas', 'ficar', 'fico', 'fica'}
assert forms == want, sorted(forms ^ want)                 # ficava: the condition [^c]ar fails
assert analyses['regosto'] == [(0, 'a', 'R')], analyses['regosto']
assert analyses['bolas'] == [(1, 'B', '')], analyses['bolas']
listed = {'apnéia', 'apnéias', 'idéia', 'papéis', 'aldeia'}
old = F.reformed(listed, {'apneia': [], 'apneias': [], 'ideia': [], 'papeis': [], 'aldeia': []})
assert old == {'apneia': {3: 'open'}, 'apneias': {3: 'open'}, 'ideia': {2: 'open'}}, old
print('ok')
PY
