#!/usr/bin/env bash
# Runs the committed .clang-tidy checks over the tool (app, display, present, render, shaders), the
# simulated driver (sim), its companion (tools) and the platform stand-ins (platform/src, with the
# software GPU), using a configured build's compile_commands.json. The tests are left out.
# Fails on any finding. Usage: scripts/run-tidy.sh [build folder, default build/default]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/default}"
if ! command -v clang-tidy >/dev/null; then
    echo "run-tidy: clang-tidy is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "run-tidy: $build/compile_commands.json is missing; configure and build first (make build)" >&2
    exit 1
fi
# Only sources the build compiles here (the -win32 halves belong to the Windows build).
mapfile -t files < <(git ls-files 'app/*.cpp' 'display/*.cpp' 'present/*.cpp' 'render/*.cpp' 'shaders/*.cpp' \
                         'sim/*.cpp' 'tools/*.cpp' 'platform/src/*.cpp' | while read -r f; do
                         grep -q "\"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)
echo "run-tidy: ${#files[@]} files"
# One file per clang-tidy run, as many at a time as there are cores; findings are errors.
printf '%s\n' "${files[@]}" | xargs -P "${TIDY_JOBS:-$(nproc)}" -n 1 clang-tidy -p "$build" --quiet 2> >(grep -v \
    -e ' warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter' >&2)
