#!/usr/bin/env bash
# Inside a display: warms Wine for the build folder ($1), runs CTest (benchmarks aside), stops Wine.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
b=$1; shift
bash "$here/wine-prefix.sh" "$b"
. "$here/wine-env.sh" "$b"
# A test that fails is run once more: under Wine a process now and then faults while it ends,
# after a clean run (seen about once in 500 test processes); a real failure fails twice.
(cd "$b" && ctest --output-on-failure --timeout 300 -j"$(nproc)" --repeat until-pass:2 -E "Bench\." "$@")
rc=$?
timeout 30 wineserver -k >/dev/null 2>&1
exit $rc
