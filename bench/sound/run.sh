#!/usr/bin/env bash
# Prints the sound output's figures: CPU share of 20 s of playing, and the time from a key's arrival
# to the device's reset, each with its baseline from the same run. Usage: run.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
cmake --build "$build" --target verbia_bench_sound >/dev/null
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
VERBIA_PREFIX=$prefix SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$build/bench/sound/verbia_bench_sound"
