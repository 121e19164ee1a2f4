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
