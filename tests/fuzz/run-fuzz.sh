#!/bin/sh
# Builds the fuzzers (CMake targets, with clang) into BUILD_DIR and runs them side by side for
# SECONDS seconds (default 20): the key decoder with the dictionary of its sequences, the hex
# entry reader, the configuration reader and the ignore-list parser. Each writes into a log of
# its own, shown when it fails. Fails when a fuzzer finds a crash, a sanitizer report or a
# broken invariant.
# Usage: tests/fuzz/run-fuzz.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?usage: run-fuzz.sh BUILD_DIR [SECONDS]}
mkdir -p "$build"
build=$(cd "$build" && pwd)
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
CXX=clang++ cmake -S "$root" -B "$build" -DMP_FUZZ=ON -DMP_TESTS=OFF -DMP_BENCH=OFF >/dev/null
cmake --build "$build" --target key_decoder_fuzz hex_entry_fuzz config_reader_fuzz \
  ignore_text_fuzz -j "$(nproc)"
out="$build/tests/fuzz"
mkdir -p "$out/corpus"
# Seeds: a few real sequences mixed with UTF-8, so that the fuzzer starts inside the longer forms.
printf '\033[1;5H\033OP\033[15;2~\033p\303\260\033[[A\033[7^' >"$out/corpus/seed-keys"
printf '\033[\033O5R\342\226\221\033\033x\303\251\351' >"$out/corpus/seed-mixed"
# Mouse reports in both forms, whole, cut short and released, between keys.
printf '\033[<64;10;5M\033[<0;3;4m\033[M`*%%q\033[<65;2015;30\033[M#!' >"$out/corpus/seed-mouse"
cd "$out"
mkdir -p "$out/hex-corpus" "$out/corpus-config_reader" "$out/corpus-ignore_text"
# The hex entry reader of the find command, seeded with the example entry and the edge cases.
printf '4 2B "str'"'"'s",'"'"'"Hi"'"'"'' >"$out/hex-corpus/seed-example"
printf '0a FF 1 2 3 123 xyz "abc' >"$out/hex-corpus/seed-mixed"
# Seeds: a written configuration file, one with odd lines, and ignore lists of every item form.
cp "$root/tests/unit/data/MirrPane_changed.cnf" "$out/corpus-config_reader/seed-written"
printf '263\n-1\n$0F\n\n t\nh\n8\nf\n0..1f 7F zz 100..1FF\r\nT\rs\nn\np\n' \
  >"$out/corpus-config_reader/seed-odd"
printf '9 a 0d 20 0..1F 7F 0D..0A 100..1FF ZZ 123 ..20 80..ff' >"$out/corpus-ignore_text/seed-items"

# Starts a fuzzer in the background, its output into NAME.log: NAME, then its arguments.
pids=""
start() {
  name=$1
  shift
  "./$name" -max_total_time="$seconds" -print_final_stats=1 "$@" >"$out/$name.log" 2>&1 &
  pids="$pids $name:$!"
}
start key_decoder_fuzz -max_len=64 -dict="$out/key_decoder.dict" -artifact_prefix="$out/" corpus
start hex_entry_fuzz -max_len=64 -artifact_prefix="$out/" hex-corpus
start config_reader_fuzz -max_len=2048 -artifact_prefix="$out/config_reader-" corpus-config_reader
start ignore_text_fuzz -max_len=512 -artifact_prefix="$out/ignore_text-" corpus-ignore_text

failed=""
for entry in $pids; do
  name=${entry%%:*}
  if wait "${entry##*:}"; then
    tail -n 12 "$out/$name.log" | grep '^stat::' | sed "s/^/$name: /" || true
  else
    cat "$out/$name.log"
    failed="$failed $name"
  fi
done
if [ -n "$failed" ]; then
  echo "run-fuzz.sh: failed:$failed (logs in $out)" >&2
  exit 1
fi
echo "run-fuzz.sh: the four fuzzers ran ${seconds} s each, side by side, and found nothing"
