#!/bin/sh
# Runs every fuzzer of the build folder for the given seconds, one after the other, each from its seeds in
# fuzz/corpus/<name>/ and the inputs its earlier runs kept. Exits non-zero when any fuzzer found a crash, a
# sanitizer report, a failed check, a hang or a leak; the input is kept as <build>/fuzz-artifacts/<name>/crash-*
# (or leak-*, timeout-*), and the fuzzer run on that file alone shows the report again.
set -u
build=$1
seconds=$2
source=$(cd "$(dirname "$0")" && pwd)
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export UBSAN_OPTIONS=print_stacktrace=1

passed=0
failed=0
failures=""
for name in $(cat "$build/fuzzers.txt"); do
    corpus="$build/fuzz-corpus/$name"
    artifacts="$build/fuzz-artifacts/$name"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"
    seeds="$source/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    # New inputs go to the first folder, the build's; the seeds in the tree are only read.
    if "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" $seeds > "$log" 2>&1; then
        passed=$((passed + 1))
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$name: ${runs:-?} inputs in $seconds s, nothing found"
    else
        failed=$((failed + 1))
        failures="$failures $name"
        tail -n 60 "$log"
        echo "$name: FAILED; input kept in $artifacts/, whole log in $log"
    fi
done
[ -n "$failures" ] && echo "Failed fuzzers:$failures"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
