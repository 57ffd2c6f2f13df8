#!/usr/bin/env bash
# Checks the Windows build under Wine: the shared console cases (tests/e2e/console_cases.json)
# against <build folder>/bin/vrdisptest.exe and zvapi64.dll.
#   check-windows.sh [build folder, default build/windows]
# DXGI under Wine needs an X display: the whole run is inside one xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/windows}")"
if [ -z "${VRD_IN_XVFB:-}" ]; then
  exec env VRD_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build"
fi
prefix="$build/wineprefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Wine's background processes start with the first program and would inherit that program's output
# pipes: start them here, writing nowhere, and keep them (and the server) until the end.
# (The first run also creates the prefix if the build has not.)
scripts/wine-run.sh "$prefix" cmd /c exit >/dev/null 2>&1 </dev/null
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
scripts/wine-run.sh "$prefix" cmd /c exit >/dev/null 2>&1 </dev/null
python3 scripts/console-cases.py "$build/bin" "$prefix"
