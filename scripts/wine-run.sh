#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own:
#   wine-run.sh [--time-limit <seconds>] <prefix folder> <program.exe> [arguments...]
# The first use creates the prefix quietly and within a time limit; Wine's own messages are off, and no
# installer for Wine's optional runtime packages is offered. Set WINEDEBUG to see Wine's messages.
# With --time-limit a program still running after that many seconds is ended, and the run fails with
# a line saying so (exit status 124).
set -euo pipefail
limit=""
if [ "${1:-}" = "--time-limit" ]; then
  limit="${2:-}"
  shift 2 || true
fi
if [ $# -lt 2 ] || ! [[ "${limit:-1}" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [--time-limit <seconds>] <prefix folder> <program.exe> [arguments...]" >&2
  exit 2
fi
export WINEPREFIX="$(realpath -m "$1")"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=$(command -v wine || command -v wine64 || true)
if [ -z "$wine" ]; then
  echo "wine-run: wine not found (run scripts/install-windows-deps.sh)" >&2
  exit 1
fi

# One creation at a time: parallel build steps may all find the prefix missing.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  if ! timeout 180 "$wine" wineboot --init >"$WINEPREFIX.boot.log" 2>&1; then
    echo "wine-run: creating the Wine prefix $WINEPREFIX failed or took over 180 s; see $WINEPREFIX.boot.log" >&2
    exit 1
  fi
  # wineboot returns before the prefix's background services have written everything out.
  timeout 60 wineserver --wait 2>/dev/null || true
fi
flock -u 9
exec 9>&-
if [ -z "$limit" ]; then
  exec "$wine" "$@"
fi
status=0
timeout -k 10 "$limit" "$wine" "$@" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "wine-run: $* did not end within $limit s and was stopped" >&2
  exit 124
fi
exit "$status"
