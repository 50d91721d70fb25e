#!/usr/bin/env bash
# Sets up this machine, builds, and starts the manager under Wine, in a prefix of its own
# (build/desktop) whose windows the desktop's window manager manages. With no display it
# runs under a virtual one with openbox as its window manager and saves a screenshot to
# build/screenshot.png after a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --run
bash tools/build.sh
mkdir -p build/desktop
if [ -n "${DISPLAY:-}" ]; then
  bash tools/wine-prefix.sh build/desktop managed
  . tools/wine-env.sh build/desktop
  wine build/bin/KIRUNMGR.EXE || true
  timeout 30 wineserver -k >/dev/null 2>&1 || true
else
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    openbox >build/desktop/openbox.log 2>&1 &
    wm=$!
    bash tools/wine-prefix.sh build/desktop managed
    . tools/wine-env.sh build/desktop
    # Unattended: a companion folder is known, so the first start asks nothing.
    wine reg add "HKCU\\Software\\Pyk\\Kirune" /v SetupRoot /d "C:\\" /f >build/run.log 2>&1
    wine build/bin/KIRUNMGR.EXE >>build/run.log 2>&1 &
    sleep "${KIRUNE_SHOT_DELAY:-6}"
    import -window root build/screenshot.png
    timeout 30 wineserver -k >/dev/null 2>&1 || true
    kill "$wm" 2>/dev/null || true'
  echo "screenshot: build/screenshot.png"
fi
