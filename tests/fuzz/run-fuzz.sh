#!/bin/sh
# Builds the key decoder fuzzer into BUILD_DIR and runs it for SECONDS seconds (default 20), then
# the hex entry fuzzer for half as long.
# Fails when the fuzzer finds a crash, a sanitizer report or a broken invariant.
# Usage: tests/fuzz/run-fuzz.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: run-fuzz.sh BUILD_DIR [SECONDS]}
mkdir -p "$build"
build=$(cd "$build" && pwd)
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$build/fuzz"
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "$here/key_decoder_fuzz.cpp" "$root/src/platform/key_decoder.cpp" \
  "$root/src/platform/cp437.cpp" -o "$out/key_decoder_fuzz"
# Seeds: a few real sequences so that the fuzzer starts inside the interesting forms.
printf '\033[1;5H\033OP\033[15;2~\033p\303\260\033[[A\033[7^' >"$out/corpus/seed-keys"
printf '\033[\033O5R\342\226\221\033\033x' >"$out/corpus/seed-mixed"
cd "$out"
./key_decoder_fuzz -max_total_time="$seconds" -max_len=64 -print_final_stats=1 \
  -artifact_prefix="$out/" corpus
# The hex entry reader of the find command.
mkdir -p "$out/hex-corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "$here/hex_entry_fuzz.cpp" "$root/src/commands/hex_entry.cpp" \
  -o "$out/hex_entry_fuzz"
printf '4 2B "str'"'"'s",'"'"'"Hi"'"'"'' >"$out/hex-corpus/seed-example"
printf '0a FF 1 2 3 123 xyz "abc' >"$out/hex-corpus/seed-mixed"
./hex_entry_fuzz -max_total_time="$(( (seconds + 1) / 2 ))" -max_len=64 -print_final_stats=1 \
  -artifact_prefix="$out/" hex-corpus
