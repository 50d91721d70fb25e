#!/usr/bin/env bash
# Sets up this machine, builds everything and runs the whole test suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/ctest-under-wine.sh build "$@"
