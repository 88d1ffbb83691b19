#!/usr/bin/env bash
# kill -9 during saves of a large mind file, by hand:
#   scripts/kill_saves.sh [ROUNDS] [MEGABYTES]     (default 100 rounds, 50 MB)
# Each round starts tn3-console on the file, has it save again and again
# ("/new" answered "нет", so the records stay the same and only their order
# changes), and kills it with SIGKILL at a random moment: every other round
# while a save is being written (up to 0.08 s after its temporary file
# appeared), the others anywhere in the first seconds. After every kill the
# mind file must hold exactly the original records (whole: the old or the new
# save, never a mix or a cut), and after the next start no temporary file
# "mind.dat.tmp-*" may be left beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-100}
megabytes=${2:-50}
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTN3_TESTS=OFF -DTN3_GUI=OFF >/dev/null
cmake --build "$build" --target tn3-console -j"$(nproc)" >/dev/null

work=$(mktemp -d /tmp/tn3-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$build/bin/tn3-console" "$work/"
printf '[Dialog]\r\nAddToMem=0\r\n' >"$work/tn3.ini"
# Records of plain pairs, key words and thoughts, in Windows-1251 as the program keeps them.
# (awk counts UTF-8 bytes; in Windows-1251 these records are about 0.68 of that)
awk -v target=$((megabytes * 1024 * 1024 * 146 / 100)) 'BEGIN {
    n = 0; size = 0
    while (size < target) {
        line = sprintf("Запись номер %d о том и о сём.\r\nОтвет номер %d, длинный ответ.\r\n (слово%d другое)\r\nКлюч %d.\r\n", n, n, n, n)
        printf "%s", line; size += length(line); n++
    }
}' | iconv -f UTF-8 -t CP1251 >"$work/mind.dat"
fingerprint() { LC_ALL=C sort "$1" | md5sum | cut -d' ' -f1; }
expected=$(fingerprint "$work/mind.dat")
bytes=$(stat -c %s "$work/mind.dat")
{ for _ in $(seq 200); do printf 'Привет\n/new\nнет\n'; done; } >"$work/in.txt"

mid_write=0
broken=0
left=0
for round in $(seq "$rounds"); do
    (cd "$work" && exec ./tn3-console <in.txt >/dev/null 2>&1) &
    pid=$!
    if [ $((round % 2)) -eq 0 ]; then
        for _ in $(seq 4000); do
            compgen -G "$work/mind.dat.tmp-*" >/dev/null && break
            sleep 0.005
        done
        sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", r / 32767 * 0.08 }')"
    else
        sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.3 + r / 32767 * 4 }')"
    fi
    if compgen -G "$work/mind.dat.tmp-*" >/dev/null; then
        mid_write=$((mid_write + 1))
    fi
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$(fingerprint "$work/mind.dat")" != "$expected" ]; then
        broken=$((broken + 1))
        echo "round $round: mind file not whole ($(stat -c %s "$work/mind.dat") bytes)"
        cp "$work/mind.dat" "$work/../tn3-kill-broken-$round.dat" || true
    fi
    # The next start removes what the killed save left; empty input closes at once.
    (cd "$work" && ./tn3-console </dev/null >/dev/null 2>&1) || true
    if compgen -G "$work/mind.dat.tmp-*" >/dev/null; then
        left=$((left + 1))
        echo "round $round: temporary file left after the next start"
        rm -f "$work"/mind.dat.tmp-*
    fi
done
echo "rounds: $rounds, mind file: $bytes bytes, killed while a temporary file was being written: $mid_write"
echo "mind file not whole: $broken, temporary files surviving the next start: $left"
[ "$broken" -eq 0 ] && [ "$left" -eq 0 ]
