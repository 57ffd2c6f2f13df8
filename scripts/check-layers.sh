#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, so the layers stay in order:
#   app/ -> present/ -> display/, render/, shaders/   (the tool; app/ is the top, nothing includes it)
#   the tool and sim/ -> include/zvapi/               (the driver interface belongs to neither side)
# Each rule names a folder and the folders it must not include; a hit is printed with its line.
set -euo pipefail

root="${1:-$(dirname "$0")/..}"
status=0

# forbid <folder> <included folder>...
forbid() {
  local folder="$1"
  shift
  local pattern
  pattern="$(IFS='|'; echo "$*")"
  local hits
  hits="$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<](${pattern})/" \
    "$root/$folder" || true)"
  if [ -n "$hits" ]; then
    echo "$hits"
    echo "check-layers: $folder/ must not include $(printf '%s/ ' "$@")" >&2
    status=1
  fi
}

forbid display app present
forbid present app
forbid render app present display
forbid sim app present display
forbid include app present display render sim

exit $status
