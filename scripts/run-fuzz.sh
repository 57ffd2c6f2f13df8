#!/usr/bin/env bash
# Builds the decoder fuzzer with clang's libFuzzer and runs it for a bounded time over a copy of the
# committed seed corpus. Usage: scripts/run-fuzz.sh [seconds, default 60]. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz
if ! command -v clang++ >/dev/null; then
    echo "run-fuzz: clang++ is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
mkdir -p "$build"
if ! { cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j2; } >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# New inputs go to the scratch folder; the committed seeds stay as they are. Findings land in $build.
# Single allocations up to 9000 MB are allowed: a claimed picture size reserves address space with
# calloc before the data behind it is decoded (real memory stays bounded by the RSS limit).
"$build/decoder_fuzzer" "$work" tests/fuzz/corpus -max_total_time="$seconds" -rss_limit_mb=3072 -malloc_limit_mb=9000 -timeout=20 \
    -max_len=65536 -artifact_prefix="$build/" -print_final_stats=1 2>&1 | tail -n 20
exit "${PIPESTATUS[0]}"
