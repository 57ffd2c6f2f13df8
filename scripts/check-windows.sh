#!/usr/bin/env bash
# Checks the Windows build under Wine: the shared console cases (tests/e2e/console_cases.json)
# against <build folder>/bin/vrdisptest.exe with the simulated driver, <build folder>/simulated-driver/
# zvapi64.dll, copied beside it into <build folder>/wine-check/ (the only place the two meet).
# Then the render check (scripts/render-check.sh), with the Linux build's render-compare.
#   check-windows.sh [Windows build folder, default build/windows] [Linux build folder, default build/default]
# DXGI under Wine needs an X display: the whole run is inside one xvfb-run. Every Wine run here has a
# time limit, and one that passes it fails the check with a line naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/windows}")"
linux="$(realpath "${2:-build/default}")"
if [ -z "${VRD_IN_XVFB:-}" ]; then
  exec env VRD_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build" "$linux"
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
checked="$build/wine-check"
rm -rf "$checked"
mkdir -p "$checked"
cp "$build/bin/vrdisptest.exe" "$build/simulated-driver/zvapi64.dll" "$checked/"
python3 scripts/console-cases.py "$checked" "$prefix"
bash scripts/render-check.sh "$build" "$linux"
