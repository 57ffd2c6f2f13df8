#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own or beside it, so the layers stay
# in order (ARCHITECTURE.md):
#   app/ -> present/ -> display/, render/ -> shaders/    the tool; app/ is the top, nothing includes it
#   sim/driver/ -> everything below it                   the simulated driver: driver/ on top,
#   sim/viewers/ -> scanout/ -> timing/, trace/          the scan-out side,
#   sim/state/ -> config/                                the files it reads,
#   every sim/ folder -> sim/os/                         and the system under all of them
#   tools/ -> sim/ (configuration); the tool, sim/ and tools/ never include each other otherwise
#   include/zvapi/ and platform/ include none of them
#   platform/src/gpu/ (the software GPU) -> none of the API objects above it (d3d12/, d3d11on12/, dxgi/, wic/)
# and when a build file makes the repository root an include folder (every path would then resolve).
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

tool=(app present display render shaders)

# The tool.
forbid app sim tools zvsim
forbid present app sim tools zvsim
forbid display app present render shaders sim tools zvsim
forbid render app present display sim tools zvsim
forbid shaders app present display render sim tools zvsim

# The simulated driver: nothing of the tool, and each folder only the ones below it.
forbid sim "${tool[@]}" tools zvsim
forbid sim/viewers sim/driver sim/state
forbid sim/scanout sim/driver sim/viewers sim/state sim/config
forbid sim/timing sim/driver sim/viewers sim/scanout sim/trace sim/state sim/config
forbid sim/trace sim/driver sim/viewers sim/scanout sim/timing sim/state sim/config
forbid sim/state sim/driver sim/viewers sim/scanout sim/timing sim/trace
forbid sim/config sim/driver sim/viewers sim/scanout sim/timing sim/trace sim/state
forbid sim/os sim/driver sim/viewers sim/scanout sim/timing sim/trace sim/state sim/config

# The driver's companion program, the interface and the platform stand-ins.
forbid tools "${tool[@]}"
forbid include "${tool[@]}" sim tools zvsim
forbid platform "${tool[@]}" sim tools zvsim
forbid platform/src/gpu d3d12 d3d11on12 dxgi wic

# A path that climbs out of its folder gets round every rule above.
climbing="$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\./' \
  "$root/app" "$root/present" "$root/display" "$root/render" "$root/shaders" "$root/sim" "$root/tools" \
  "$root/include" "$root/platform" || true)"
if [ -n "$climbing" ]; then
  echo "$climbing"
  echo "check-layers: include paths must not start with ../" >&2
  status=1
fi

# The repository root as an include folder: each include_directories call of the build files, joined
# across its lines, must not name the root itself (only folders under it).
rooted="$(cd "$root" && find . \( -path ./build -o -path ./.git \) -prune -o \
  \( -name CMakeLists.txt -o -name '*.cmake' \) -print | while read -r file; do
  awk -v file="$file" '
    /include_directories[[:space:]]*\(/ { call = ""; open = 1; start = FNR }
    open { call = call " " $0; if ($0 ~ /\)/) { open = 0
      if (call ~ /\$\{(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR|VRD_ROOT)\}([[:space:]]|\))/) print file ":" start ":" call } }
  ' "$file"
done)"
if [ -n "$rooted" ]; then
  echo "$rooted"
  echo "check-layers: the repository root must not be an include folder" >&2
  status=1
fi

exit $status
