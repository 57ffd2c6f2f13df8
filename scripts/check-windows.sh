#!/usr/bin/env bash
# Checks the Windows build under Wine: the shared console cases (tests/e2e/console_cases.json)
# against <build folder>/bin/vrdisptest.exe and zvapi64.dll.
#   check-windows.sh [build folder, default build/windows]
# DXGI under Wine needs an X display: the whole run is inside one xvfb-run. Every Wine run here has a
# time limit, and one that passes it fails the check with a line naming it.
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
start_wine() {
  if ! scripts/wine-run.sh --time-limit 120 "$prefix" cmd /c exit >/dev/null 2>&1 </dev/null; then
    echo "check-windows: Wine did not start a program in $prefix within 120 s" >&2
    exit 1
  fi
}
start_wine
if ! timeout 120 wineserver -w; then
  echo "check-windows: Wine's first-run services did not settle within 120 s" >&2
  exit 1
fi
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
start_wine
python3 scripts/console-cases.py "$build/bin" "$prefix"
