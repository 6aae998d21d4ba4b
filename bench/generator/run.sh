#!/usr/bin/env bash
# bench/generator/run.sh BUILD_DIR: converts a 50 MB Latin-1 text of real Portuguese through the whole
# verbia-html on the sim host and reports its time as ratios to cat and to a one-line perl script
# doing the same 29 substitutions, all measured in this run (best of several runs each, each run
# writing a new output file).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(cd "$here/../.." && pwd)/../shared/data/corpus
[ -d "$corpus" ] || corpus=/work/shared/data/corpus
program=$build/generator/verbia-html
[ -x "$program" ] || { echo "build verbia-html first: cmake --build $build --target verbia-html" >&2; exit 1; }
runs=${RUNS:-10}
size_mb=${SIZE_MB:-50}

work=$(mktemp -d /tmp/verbia-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The corpus in Latin-1 with DOS line ends (the program's text files end lines in CR), repeated.
iconv -f UTF-8 -t LATIN1//TRANSLIT "$corpus"/*.txt | sed 's/$/\r/' >"$work/piece.txt"
: >"$work/texto.txt"
while [ "$(stat -c %s "$work/texto.txt")" -lt $((size_mb * 1024 * 1024)) ]; do
  cat "$work/piece.txt" >>"$work/texto.txt"
done
bytes=$(stat -c %s "$work/texto.txt")

printf 'type saida.htm\nkey Enter\ntype texto.txt\nkey Enter\ntype n\n' >"$work/keys.txt"
mkdir -p "$work/prefix"

# Each of the 29 bytes and its reference, as the generator's table has them.
perl_script='BEGIN { %m = (168,"&#191;",192,"&Agrave;",193,"&Aacute;",194,"&Acirc;",195,"&Atilde;",199,"&Ccedil;",201,"&Eacute;",202,"&Ecirc;",205,"&Iacute;",209,"&Ntilde;",211,"&Oacute;",212,"&Ocirc;",213,"&Otilde;",218,"&Uacute;",220,"&#220;",224,"&agrave;",225,"&aacute;",226,"&acirc;",227,"&atilde;",231,"&ccedil;",233,"&eacute;",234,"&ecirc;",237,"&iacute;",241,"&ntilde;",243,"&oacute;",244,"&ocirc;",245,"&otilde;",250,"&uacute;",252,"&#252;"); %c = map { chr($_) => $m{$_} } keys %m } s/([\xa8\xc0-\xc3\xc7\xc9\xca\xcd\xd1\xd3-\xd5\xda\xdc\xe0-\xe3\xe7\xe9\xea\xed\xf1\xf3-\xf5\xfa\xfc])/$c{$1}/g'

now_ns() { date +%s%N; }
best_ms() {  # best_ms OUTPUT COMMAND...: the best wall time of $runs runs, in milliseconds
  local output=$1 best=
  shift
  for _ in $(seq "$runs"); do
    local t0 t1
    # Each run writes a new file: emptying the last run's output would make the run wait for the
    # disk to finish writing it back, which measures the disk, not the command.
    rm -f "$output"
    t0=$(now_ns)
    "$@"
    t1=$(now_ns)
    local ms=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

run_cat() { cat "$work/texto.txt" >"$work/cat.out"; }
run_perl() { perl -pe "$perl_script" "$work/texto.txt" >"$work/perl.out"; }
run_verbia() {
  (cd "$work" && VERBIA_HOST=sim VERBIA_PREFIX="$work/prefix" VERBIA_SIM_KEYS="$work/keys.txt" \
     "$program" </dev/null >/dev/null 2>"$work/verbia.err")
}

run_verbia  # first start: installs the data folder, warms the cache
cat_ms=$(best_ms "$work/cat.out" run_cat)
perl_ms=$(best_ms "$work/perl.out" run_perl)
verbia_ms=$(best_ms "$work/saida.htm" run_verbia)

# The same conversion: the program's output is perl's with a leading empty line, except on the few
# lines whose expansion passes 255 characters, which the program cuts there. Same number of lines.
perl_lines=$(($(tr -cd '\n' <"$work/perl.out" | wc -c) + 1))
verbia_lines=$(tr -cd '\n' <"$work/saida.htm" | wc -c)
if [ "$perl_lines" != "$verbia_lines" ]; then
  echo "warning: the program wrote $verbia_lines lines, perl $perl_lines" >&2
fi

[ "$cat_ms" -gt 0 ] || cat_ms=1
[ "$perl_ms" -gt 0 ] || perl_ms=1
echo "input: $bytes bytes of Latin-1 text, best of $runs runs each"
echo "cat:         ${cat_ms} ms"
echo "perl:        ${perl_ms} ms"
echo "verbia-html: ${verbia_ms} ms (whole program on the sim host, start-up included)"
awk -v v="$verbia_ms" -v c="$cat_ms" -v p="$perl_ms" 'BEGIN {
  printf "verbia-html / cat:  %.2f  (target: at most 3)\n", v / c
  printf "verbia-html / perl: %.2f  (target: below 1)\n", v / p
}'
