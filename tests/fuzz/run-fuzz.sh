#!/bin/sh
# Builds the fuzzers into BUILD_DIR and runs each for SECONDS seconds (default 20): the key
# decoder, the configuration reader and the ignore-list parser.
# Fails when a fuzzer finds a crash, a sanitizer report or a broken invariant.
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

# The configuration reader and the ignore-list parser run on the program's own library, built
# with the same instrumentation.
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$out/core" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DMP_TESTS=OFF -DMP_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$out/core" --target mirrorpane_core -j "$(nproc)" >/dev/null
for target in config_reader ignore_text; do
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root/src" "$here/${target}_fuzz.cpp" "$out/core/src/libmirrorpane_core.a" \
    -o "$out/${target}_fuzz"
  mkdir -p "$out/corpus-$target"
done
# Seeds: a written configuration file, one with odd lines, and ignore lists of every item form.
cp "$root/tests/unit/data/MirrPane_changed.cnf" "$out/corpus-config_reader/seed-written"
printf '263\n-1\n$0F\n\n t\nh\n8\nf\n0..1f 7F zz 100..1FF\r\nT\rs\nn\np\n' \
  >"$out/corpus-config_reader/seed-odd"
printf '9 a 0d 20 0..1F 7F 0D..0A 100..1FF ZZ 123 ..20 80..ff' >"$out/corpus-ignore_text/seed-items"
./config_reader_fuzz -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 \
  -artifact_prefix="$out/config_reader-" corpus-config_reader
./ignore_text_fuzz -max_total_time="$seconds" -max_len=512 -print_final_stats=1 \
  -artifact_prefix="$out/ignore_text-" corpus-ignore_text
