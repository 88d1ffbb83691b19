#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers with clang and runs each one.
#   scripts/fuzz.sh                 20000 inputs per target (what CI runs)
#   scripts/fuzz.sh -runs=0 -max_total_time=300   five minutes per target
# Arguments are passed to every target; corpora grow under build/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTN3_FUZZ=ON -DTN3_SANITIZE=ON -DTN3_TESTS=OFF -DTN3_GUI=OFF >/dev/null
cmake --build "$build" --target tn3_fuzzers -j"$(nproc)"
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(-runs=20000)
for target in "$build"/bin/tn3_fuzz_*; do
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    echo "== $name ${args[*]}"
    "$target" "${args[@]}" -max_len=4096 -rss_limit_mb=2048 -print_final_stats=1 \
        "$corpus" 2>&1 | grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done|==|SUMMARY|ERROR)" || true
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "$name failed"; exit 1; }
done
