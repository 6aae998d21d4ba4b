#!/usr/bin/env bash
# bench/generator/run.sh BUILD_DIR: converts a 50 MB Latin-1 text of real Portuguese through the whole
# verbia-html on the sim host and reports its time as ratios to cat and to a one-line perl script
# doing the same 29 substitutions, all measured in this run (best of several runs each, each run
# writing a new output file). Then the same text with a paragraph on each line (lines of 1,000 to
# 100,000 characters) and as one line without a line end: time against cat, peak memory against the
# first text's, and the one line at a fifth of the size, to show the time grows with the size alone.
# The same words in UTF-8: its time against cat and perl, and against the Latin-1 text's. Every output
# is checked against perl's.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(cd "$here/../.." && pwd)/../shared/data/corpus
[ -d "$corpus" ] || corpus=/work/shared/data/corpus
program=$build/generator/verbia-html
[ -x "$program" ] || { echo "build verbia-html first: cmake --build $build --target verbia-html" >&2; exit 1; }
runs=${RUNS:-10}
size_mb=${SIZE_MB:-50}
size=$((size_mb * 1024 * 1024))

work=$(mktemp -d /tmp/verbia-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The corpus in Latin-1 with DOS line ends (the program's text files end lines in CR), repeated.
iconv -f UTF-8 -t LATIN1//TRANSLIT "$corpus"/*.txt | sed 's/$/\r/' >"$work/piece.txt"
: >"$work/texto.txt"
while [ "$(stat -c %s "$work/texto.txt")" -lt "$size" ]; do
  cat "$work/piece.txt" >>"$work/texto.txt"
done
# The corpus as it is, in UTF-8 (accented letters of two bytes, and the dashes and quotes beyond
# Latin-1 that become numeric references), with DOS line ends, repeated to the same size.
sed 's/$/\r/' "$corpus"/*.txt >"$work/piece-utf8.txt"
: >"$work/texto-utf8.txt"
while [ "$(stat -c %s "$work/texto-utf8.txt")" -lt "$size" ]; do
  cat "$work/piece-utf8.txt" >>"$work/texto-utf8.txt"
done
# The same words with the line ends taken out: one line of the whole size without a line end, a fifth
# of it, and the whole cut into paragraphs of 1,000 to 100,000 characters.
cat "$work/texto.txt" "$work/piece.txt" | tr -d '\r' | tr '\n' ' ' >"$work/line.txt"
truncate -s "$size" "$work/line.txt"
head -c $((size / 5)) "$work/line.txt" >"$work/line-fifth.txt"
perl -e 'my @n = (1000, 2000, 5000, 10000, 20000, 50000, 100000); local $/; my $s = <STDIN>;
  for (my ($p, $i) = (0, 0); $p < length $s; $p += $n[$i++ % @n]) { print substr($s, $p, $n[$i % @n]), "\r\n" }' \
  <"$work/line.txt" >"$work/paragraphs.txt"

mkdir -p "$work/prefix"

# Each of the 29 bytes and its reference, as the generator's table has them.
perl_script='BEGIN { %m = (168,"&#191;",192,"&Agrave;",193,"&Aacute;",194,"&Acirc;",195,"&Atilde;",199,"&Ccedil;",201,"&Eacute;",202,"&Ecirc;",205,"&Iacute;",209,"&Ntilde;",211,"&Oacute;",212,"&Ocirc;",213,"&Otilde;",218,"&Uacute;",220,"&#220;",224,"&agrave;",225,"&aacute;",226,"&acirc;",227,"&atilde;",231,"&ccedil;",233,"&eacute;",234,"&ecirc;",237,"&iacute;",241,"&ntilde;",243,"&oacute;",244,"&ocirc;",245,"&otilde;",250,"&uacute;",252,"&#252;"); %c = map { chr($_) => $m{$_} } keys %m } s/([\xa8\xc0-\xc3\xc7\xc9\xca\xcd\xd1\xd3-\xd5\xda\xdc\xe0-\xe3\xe7\xe9\xea\xed\xf1\xf3-\xf5\xfa\xfc])/$c{$1}/g'

# The same for a UTF-8 text: decoded, a byte-order mark first dropped, every character beyond Latin-1
# its numeric reference, then the 29 substitutions, written out as Latin-1 bytes.
perl_utf8_script='BEGIN { binmode STDIN, ":encoding(UTF-8)"; binmode STDOUT, ":raw" } s/^\x{FEFF}// if $. == 1; s/([^\x00-\xff])/"&#".ord($1).";"/ge; '"${perl_script}"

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
  [ "$best" -gt 0 ] || best=1
  echo "$best"
}

run_cat() { cat "$work/$1" >"$work/cat.out"; }
run_perl() {
  case $1 in
    *utf8*) perl -pe "$perl_utf8_script" <"$work/$1" >"$work/perl.out" ;;
    *) perl -pe "$perl_script" "$work/$1" >"$work/perl.out" ;;
  esac
}
# run_verbia TEXT [WRAPPER...]: the whole program converts TEXT into saida.htm.
run_verbia() {
  local text=$1
  shift
  printf 'type saida.htm\nkey Enter\ntype %s\nkey Enter\ntype n\n' "$text" >"$work/keys.txt"
  (cd "$work" && VERBIA_HOST=sim VERBIA_PREFIX="$work/prefix" VERBIA_SIM_KEYS="$work/keys.txt" \
     "$@" "$program" </dev/null >/dev/null 2>"$work/verbia.err")
}
# peak_kb TEXT: the program's peak resident memory converting TEXT, in kilobytes.
peak_kb() {
  rm -f "$work/saida.htm"
  run_verbia "$1" /usr/bin/time -f %M -o "$work/peak.txt"
  cat "$work/peak.txt"
}
# check TEXT: the program's output is perl's with the leading empty line (and the line end that the
# program gives a last line without one).
check() {
  rm -f "$work/saida.htm"
  run_verbia "$1"
  run_perl "$1"
  { printf '\r\n'; cat "$work/perl.out"; [ "$(tail -c 1 "$work/perl.out" | wc -l)" = 1 ] || printf '\r\n'; } >"$work/expected.htm"
  cmp -s "$work/expected.htm" "$work/saida.htm" ||
    echo "warning: the program's output of $1 is not perl's ($(stat -c %s "$work/saida.htm") bytes, perl's $(stat -c %s "$work/expected.htm"))" >&2
}

run_verbia texto.txt  # first start: installs the data folder, warms the cache
cat_ms=$(best_ms "$work/cat.out" run_cat texto.txt)
perl_ms=$(best_ms "$work/perl.out" run_perl texto.txt)
verbia_ms=$(best_ms "$work/saida.htm" run_verbia texto.txt)
check texto.txt

echo "input: $(stat -c %s "$work/texto.txt") bytes of Latin-1 text, best of $runs runs each"
echo "cat:         ${cat_ms} ms"
echo "perl:        ${perl_ms} ms"
echo "verbia-html: ${verbia_ms} ms (whole program on the sim host, start-up included)"
awk -v v="$verbia_ms" -v c="$cat_ms" -v p="$perl_ms" 'BEGIN {
  printf "verbia-html / cat:  %.2f  (target: at most 3)\n", v / c
  printf "verbia-html / perl: %.2f  (target: below 1)\n", v / p
}'

echo
echo "the same words in UTF-8, best of $runs runs each"
utf8_cat_ms=$(best_ms "$work/cat.out" run_cat texto-utf8.txt)
utf8_perl_ms=$(best_ms "$work/perl.out" run_perl texto-utf8.txt)
utf8_verbia_ms=$(best_ms "$work/saida.htm" run_verbia texto-utf8.txt)
check texto-utf8.txt
awk -v b="$(stat -c %s "$work/texto-utf8.txt")" -v v="$utf8_verbia_ms" -v c="$utf8_cat_ms" -v p="$utf8_perl_ms" -v l="$verbia_ms" 'BEGIN {
  printf "UTF-8 text (%d bytes): verbia-html %d ms, cat %d ms, perl %d ms\n", b, v, c, p
  printf "verbia-html / cat:  %.2f;  verbia-html / perl: %.2f;  UTF-8 / Latin-1 text: %.2f\n", v / c, v / p, v / l
}'

echo
echo "long lines, best of $runs runs each, against cat on the same file; peak memory against the text above"
base_kb=$(peak_kb texto.txt)
for text in paragraphs.txt line.txt line-fifth.txt; do
  c=$(best_ms "$work/cat.out" run_cat "$text")
  v=$(best_ms "$work/saida.htm" run_verbia "$text")
  kb=$(peak_kb "$text")
  check "$text"
  case $text in
    paragraphs.txt) what="paragraph lines of 1,000 to 100,000 characters" ;;
    line.txt) what="one line of ${size_mb} MB without a line end"; line_ms=$v; line_cat=$c ;;
    line-fifth.txt) what="one line of a fifth of that"; fifth_ms=$v; fifth_cat=$c ;;
  esac
  awk -v w="$what" -v b="$(stat -c %s "$work/$text")" -v v="$v" -v c="$c" -v k="$kb" -v bk="$base_kb" 'BEGIN {
    printf "%s (%d bytes): verbia-html %d ms, cat %d ms, verbia-html / cat %.2f; peak %d KB (%.2f of the text above)\n",
      w, b, v, c, v / c, k, k / bk
  }'
done
# Both include the start of a process; cat's own growth is the measure of what linear looks like here.
awk -v l="$line_ms" -v f="$fifth_ms" -v lc="$line_cat" -v fc="$fifth_cat" 'BEGIN {
  printf "one line, five times the size: verbia-html takes %.2f times as long, cat %.2f times\n", l / f, lc / fc
}'
