#!/usr/bin/env bash
# Median time per redraw of the new name seal and the new date seal in their seal windows,
# under Wine (a benchmark: it prints figures and asserts nothing). Builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${BENCH_INSIDE:-}" ]; then
  bash tools/build.sh
  if [ -z "${DISPLAY:-}" ]; then
    exec env BENCH_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0"
  fi
fi
bash tools/wine-prefix.sh build
. tools/wine-env.sh build
rc=0
(cd build/bin && timeout 300 wine manager_tests.exe --gtest_also_run_disabled_tests \
  --gtest_filter='DrawingBench.*' >../bench-drawing.log 2>&1) || rc=$?
timeout 30 wineserver -k >/dev/null 2>&1 || true
if [ $rc -ne 0 ]; then cat build/bench-drawing.log; exit $rc; fi
grep -E 'redraw' build/bench-drawing.log
