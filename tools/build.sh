#!/usr/bin/env bash
# Cross-compiles the programs, DLLs and test suites into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >build/build.log 2>&1 \
  || { cat build/build.log; exit 1; }
cmake --build build -j"$(nproc)" >>build/build.log 2>&1 || { grep -E -B2 -A8 'error|Error' build/build.log | head -150; exit 1; }
echo "build: ok"
