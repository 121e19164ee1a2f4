#!/usr/bin/env bash
# Runs Mirrorpane on the given files, configuring and building it first when needed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$here/build"
# Touched after each build that succeeded: a source newer than it means the build has work to do.
built="$build/.mp-built"
if ! command -v cmake >/dev/null || ! command -v g++ >/dev/null; then
  echo "mp: cmake and g++ are needed to build Mirrorpane (apt-get install cmake g++)" >&2
  exit 1
fi
# The one library the program builds on: PCRE2, for the patterns left out of the comparison.
if [ ! -f /usr/include/pcre2.h ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "mp: installing libpcre2-dev ..." >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libpcre2-dev >/dev/null
  else
    echo "mp: libpcre2-dev is needed to build Mirrorpane (sudo apt-get install libpcre2-dev)" >&2
    exit 1
  fi
fi
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$built" ] || [ ! -x "$build/src/mirrorpane" ] ||
  [ -n "$(find -H "$here/CMakeLists.txt" "$here/src" "$here/support" -newer "$built" -print -quit)" ]; then
  echo "mp: building Mirrorpane in $build ..." >&2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DMP_TESTS=OFF -DMP_BENCH=OFF >/dev/null
fi
# The build is incremental: nothing is recompiled when the sources have not changed.
cmake --build "$build" --target mirrorpane support_files -j "$(nproc)" >/dev/null
touch "$built"
exec "$build/src/mirrorpane" "$@"
