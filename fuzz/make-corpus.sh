#!/usr/bin/env bash
# Remakes the seeds that come from the program's real data (the files named real-* in fuzz/corpus/) out
# of a normal build that staged the voice, and out of the reference texts beside the repository:
#   fuzz/make-corpus.sh BUILD_DIR [SHARED_DATA_DIR]
# Each seed is cut to a few kilobytes, so that the corpora stay small and every run starts from them
# quickly. Run it when the data's formats change; the seeds are kept in the repository.
set -euo pipefail
build=$(cd "${1:?usage: make-corpus.sh BUILD_DIR [SHARED_DATA_DIR]}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
shared=${2:-$top/../shared/data}
stage=$build/stage/drive_c/verbia/som
corpus=$here/corpus
[ -f "$stage/difones/DIFONES.IND" ] || { echo "no staged voice in $build (build it with the voice)" >&2; exit 1; }

seed() {  # seed TARGET NAME: standard input becomes the seed
  mkdir -p "$corpus/$1"
  cat >"$corpus/$1/real-$2"
}

# Recordings: a word, two numbers and the shortest prompt, whole; and the sound of one letter
# for the speed-up, which takes the samples alone.
for name in letras/_e letras/_dois letras/_21 navora/NVQLARQ; do
  seed sound__wav "$(basename "$name").wav" <"$stage/$name.wav"
done
tail -c +45 "$stage/letras/_e.wav" | head -c 4096 | seed sound__changerate e-samples

# The built index: whole, and its first ten records.
seed synth__index DIFONES.IND <"$stage/difones/DIFONES.IND"
head -c 150 "$stage/difones/DIFONES.IND" | seed synth__index DIFONES-ten

# Rules and exceptions as the rules target reads them (rules, NUL, exceptions): the whole pair, and
# every 28th rule (some of every letter) with the first exceptions.
{ cat "$top/data/regras.rgr"; printf '\0'; cat "$top/data/portug.exc"; } | seed translator__rules whole
{ awk 'NR % 28 == 1' "$top/data/regras.rgr"; printf '\0'; head -40 "$top/data/portug.exc"; } |
  seed translator__rules some

# VERBIA.INI as a new data folder gets it.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
VERBIA_HOST=sim VERBIA_PREFIX=$prefix VERBIA_SIM_KEYS=/dev/null "$build/generator/verbia-html" >/dev/null 2>&1 || true
seed platform__profile VERBIA.INI <"$prefix/drive_c/windows/VERBIA.INI"

# Text: the opening of a novel in Windows Latin-1 (what the translator and the speech front end hold).
novel=$shared/corpus/machado_domCasmurro.txt
excerpt=$(head -c 3000 "$novel" | iconv -f UTF-8 -t UTF-8 -c)
latin1() { iconv -f UTF-8 -t CP1252; }
printf '%s' "$excerpt" | sed -n 4,12p | tr '\n' ' ' | head -c 250 | latin1 | seed translator__text novel
printf '%s' "$excerpt" | sed -n 4,12p | tr '\n' ' ' | head -c 250 | latin1 | seed speech__text novel
printf '%s\n' "Em 1857, às 10h30, custou R\$ 1.250,75 — 3/4 do preço; o nº 12 é 12%." | latin1 | seed speech__text numbers

# Transcriptions the real rules make of that text, for the synthesiser (a first byte of tuning: none).
printf '%s' "$excerpt" | sed -n 4,8p | "$build/tools/verbia-tool/verbia-tool" phonetic "$top/data/regras.rgr" \
  "$top/data/portug.exc" | cut -f2 | tr '\n' ' ' | head -c 250 | { printf '\0'; cat; } | seed synth__phonetic novel

du -sh "$corpus"
