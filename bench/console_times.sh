#!/usr/bin/env bash
# Times the terminal version on a generated knowledge base: start-up to the
# first answer, and close (end of input to exit: the dialog added to the
# knowledge base, the stirred and synced save, the exit).
#
#   bench/console_times.sh BIN_DIR [RECORDS] [RUNS]
#
# BIN_DIR holds tn3-console and tn3_bench_mind of a Release build (see
# bench/CMakeLists.txt). RECORDS defaults to 1000000, RUNS to 3. Two first
# lines are timed: a cue of the file (answered by a strategy: the search
# indexes are built first) and a line no record answers (the retries run).
# Each run starts from the generated file again (the close saves over it).
# Prints every run and the median of each case, in seconds.
set -euo pipefail
[ $# -ge 1 ] || { sed -n 2,12p "$0"; exit 2; }
bin=$(cd "$1" && pwd) records=${2:-1000000} runs=${3:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$bin/tn3_bench_mind" --generate "$records" "$scratch/generated.dat"
cp "$bin/tn3-console" "$scratch/"
# The first plain cue of the file (a first line of a record that begins with
# no blank), as UTF-8 (the console reads UTF-8). awk stops at the first cue, so
# the commands before it may die of a closed pipe: only the cue counts here.
hit=$(set +o pipefail; head -c 65536 "$scratch/generated.dat" | tr -d '\r' |
    LC_ALL=C awk 'NR % 2 == 1 && !/^ / && NF { print; exit }' | iconv -f CP1251 -t UTF-8)
miss="Щэц ъэщ цэъ, юлэ?"
[ -n "$hit" ] || { echo "no plain cue found in the generated file" >&2; exit 1; }

now() { date +%s.%N; }

# One run: prints "answer CLOSE" in seconds.
run() {
    cp "$scratch/generated.dat" "$scratch/mind.dat"
    cd "$scratch"
    local t0 t1 t2 line
    t0=$(now)
    coproc CONSOLE { ./tn3-console; }
    printf '%s\n' "$1" >&"${CONSOLE[1]}"
    # The transcript prints the user's line, then the answer.
    read -r line <&"${CONSOLE[0]}"
    read -r line <&"${CONSOLE[0]}"
    t1=$(now)
    local pid=$CONSOLE_PID out=${CONSOLE[0]}
    exec {CONSOLE[1]}>&-
    cat <&"$out" >/dev/null
    wait "$pid"
    t2=$(now)
    echo "$t0 $t1 $t2" | awk '{ printf "%.3f %.3f\n", $2 - $1, $3 - $2 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for kind in hit miss; do
    line=$hit
    [ "$kind" = miss ] && line=$miss
    : >"$scratch/times"
    for _ in $(seq "$runs"); do
        run "$line" | tee -a "$scratch/times" | sed "s/^/$kind: first answer, close: /"
    done
    printf '%s: median first answer %s s, close %s s\n' "$kind" \
        "$(cut -d' ' -f1 "$scratch/times" | median)" "$(cut -d' ' -f2 "$scratch/times" | median)"
done
