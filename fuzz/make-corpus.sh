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

# Text: the opening of a novel, in Windows Latin-1 with CR LF (what the translator, the speech front end
# and most texts to convert hold), and in UTF-8 as it is, with and without a byte-order mark. The
# generator's target takes a first byte of its own (0: no <br>, nothing put before; 1: <br>).
novel=$shared/corpus/machado_domCasmurro.txt
excerpt=$(head -c 3000 "$novel" | iconv -f UTF-8 -t UTF-8 -c)
latin1() { iconv -f UTF-8 -t CP1252; }
{ printf '\0'; printf '%s' "$excerpt" | sed 's/$/\r/' | latin1; } | seed generator__text latin1-crlf
{ printf '\1'; printf '%s' "$excerpt"; } | seed generator__text utf8-lf
{ printf '\0\357\273\277'; printf '%s' "$excerpt" | head -c 1200; } | seed generator__text utf8-bom
printf '%s' "$excerpt" | sed -n 4,12p | tr '\n' ' ' | head -c 250 | latin1 | seed translator__text novel
printf '%s' "$excerpt" | sed -n 4,12p | tr '\n' ' ' | head -c 250 | latin1 | seed speech__text novel
printf '%s\n' "Em 1857, às 10h30, custou R\$ 1.250,75 — 3/4 do preço; o nº 12 é 12%." | latin1 | seed speech__text numbers

# Transcriptions the real rules make of that text, for the synthesiser (a first byte of tuning: none).
printf '%s' "$excerpt" | sed -n 4,8p | "$build/tools/verbia-tool/verbia-tool" phonetic "$top/data/regras.rgr" \
  "$top/data/portug.exc" | cut -f2 | tr '\n' ' ' | head -c 250 | { printf '\0'; cat; } | seed synth__phonetic novel

# The mirror's trees, in its steps of four bytes (see install__mirror.cpp): the staged tree's own shape
# over an older copy (a changed letter, one of the same size and time, the user's VERBIA.INI); a file
# and a folder of the data folder that are links elsewhere, a link planted at a temporary name and a
# VERBIA.INI that is a link; FIFOs (a staged one, one where a file is staged, one as VERBIA.INI); a
# link where the staged tree has a folder.
printf '\x10\xc8\x6a\x11\x10\xc8\x72\x22\x10\x63\x00\x05\x50\xc8\x6a\x07\x60\xc8\x72\x00\xf0\x00\x00\x01' |
  seed install__mirror staged
printf '\x10\x05\x00\x07\x70\x05\x00\x00\x10\x70\x00\x09\x80\x00\x00\x00\xb0\x70\x00\x03\xd0\x00\x00\x00' |
  seed install__mirror planted
printf '\xa0\x07\x00\x00\x10\x07\x00\x0a\xe0\x00\x00\x00\x30\x06\x00\x00' | seed install__mirror fifo
printf '\x90\x01\x00\x00\x00\x51\x00\x00\x10\x05\x00\x01' | seed install__mirror refused
du -sh "$corpus"
