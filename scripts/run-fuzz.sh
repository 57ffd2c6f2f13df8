#!/usr/bin/env bash
# Builds the fuzzers with clang's libFuzzer (ASan and UBSan on) and runs each for a bounded time over
# a copy of its committed seed corpus. Fails on any finding.
# Usage: scripts/run-fuzz.sh [seconds per fuzzer, default 60] [fuzzer ...]   (FUZZ_SEED=N: another seed, default 1)
# Fuzzers: decoder (the imaging component and the texture loader), config (the simulated driver's
# configuration parser), state (its state-file parser), trace (zvsim's trace reader); default: all four.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
fuzzers=("$@")
if [ "${#fuzzers[@]}" -eq 0 ]; then
    fuzzers=(decoder config state trace)
fi
build=build/fuzz
if ! command -v clang++ >/dev/null; then
    echo "run-fuzz: clang++ is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
targets=()
for name in "${fuzzers[@]}"; do
    case "$name" in
        decoder) targets+=(decoder_fuzzer) ;;
        config) targets+=(config_fuzzer) ;;
        state) targets+=(state_file_fuzzer) ;;
        trace) targets+=(trace_fuzzer) ;;
        *) echo "run-fuzz: unknown fuzzer '$name' (decoder, config, state or trace)" >&2; exit 2 ;;
    esac
done
mkdir -p "$build"
if ! { cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j2 --target "${targets[@]}"; } >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    exit 1
fi
# A fixed seed makes a run repeatable: the same build mutates the same inputs in the same order, so a
# finding in CI shows up again with a local run of at least the same length.
seed="${FUZZ_SEED:-1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for name in "${fuzzers[@]}"; do
    # New inputs go to a scratch folder; the committed seeds stay as they are. Findings land in $build.
    mkdir -p "$work/$name"
    result=0
    case "$name" in
        decoder)
            # Single allocations up to 9000 MB are allowed: a claimed picture size reserves address
            # space with calloc before the data behind it is decoded (real memory stays bounded by the
            # RSS limit).
            "$build/decoder_fuzzer" "$work/$name" tests/fuzz/corpus -max_total_time="$seconds" -seed="$seed" -rss_limit_mb=3072 \
                -malloc_limit_mb=9000 -timeout=20 -max_len=65536 -artifact_prefix="$build/decoder-" \
                -print_final_stats=1 2>&1 | tail -n 20 || result=$?
            ;;
        config|state)
            binary=config_fuzzer
            [ "$name" = state ] && binary=state_file_fuzzer
            "$build/$binary" "$work/$name" "tests/fuzz/$name-corpus" -max_total_time="$seconds" -seed="$seed" -rss_limit_mb=2048 \
                -timeout=10 -max_len=16384 -artifact_prefix="$build/$name-" -print_final_stats=1 2>&1 | tail -n 20 || result=$?
            ;;
        trace)
            "$build/trace_fuzzer" "$work/$name" tests/fuzz/trace-corpus -max_total_time="$seconds" -seed="$seed" -rss_limit_mb=2048 \
                -timeout=10 -max_len=65536 -artifact_prefix="$build/trace-" -print_final_stats=1 2>&1 | tail -n 20 || result=$?
            ;;
    esac
    if [ "$result" -ne 0 ]; then
        echo "run-fuzz: $name found a problem (exit $result)" >&2
        status="$result"
    fi
done
exit "$status"
