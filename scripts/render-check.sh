#!/usr/bin/env bash
# The render check: the tool's renderers draw every scene on every surface format through Wine's
# Direct3D 12 (on Mesa's lavapipe, with the Vulkan validation layer and vkd3d's error output on) and
# through the software GPU, and the software GPU's frames are held to Wine's.
#   render-check.sh <Windows build folder> <Linux build folder>
# Run inside check-windows.sh (an X display, Wine's server up). Wine's frames go to
# <Windows build>/render-check/, ours to <Linux build>/render-check/. Any line from the validation
# layer, vkd3d or Wine during the run fails the check.
set -euo pipefail
cd "$(dirname "$0")/.."
windows="$(realpath "$1")"
linux="$(realpath "$2")"
prefix="$windows/wineprefix"
icd="$(realpath -m build/lavapipe/lvp_icd.json)"
if [ ! -f "$icd" ]; then
  echo "render-check: no lavapipe at $icd (scripts/fetch-lavapipe.sh fetches it)" >&2
  exit 1
fi
theirs="$windows/render-check"
ours="$linux/render-check"
pictures="$linux/render-check-pictures"
rm -rf "$theirs" "$ours" "$pictures"
mkdir -p "$theirs"
"$linux/bin/render-compare" pictures "$pictures"

windows_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }

log="$windows/render-check.log"
status=0
# virtual_heaps: without it every shader-visible heap takes seconds to create on lavapipe.
VK_ICD_FILENAMES="$icd" VKD3D_CONFIG=virtual_heaps VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation \
  VKD3D_DEBUG=err VKD3D_SHADER_DEBUG=err WINEDEBUG=-all,err+all \
  scripts/wine-run.sh --time-limit 900 "$prefix" "$windows/render-check-bin/render-check.exe" \
  "$(windows_path "$theirs")" "$(windows_path "$pictures")" >"$log" 2>&1 </dev/null || status=$?
# The program's own summary is its one expected line; Wine's X11 driver may add one as the last
# process using the display ends.
# Wine's console writes "\r\n": the carriage returns go first (grep's patterns have no escape for them).
messages="$(tr -d '\r' <"$log" | grep -v -E '^render check: [0-9]+ frames written$|^X connection to :[0-9]+ broken' || true)"
if [ "$status" -ne 0 ] || [ -n "$messages" ]; then
  echo "render-check: the Windows side failed (exit status $status); its output:" >&2
  cat "$log" >&2
  exit 1
fi
# Wine 8's PNG encoder writes 16-bit samples byte-swapped.
"$linux/bin/render-compare" --their-16-bit-swapped "$theirs" "$ours" "$pictures"
