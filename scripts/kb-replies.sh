#!/usr/bin/env bash
# Prints, for every line of a UTF-8 file of user lines, the reply the bot gives
# to it as the first line of a fresh dialog: "line<TAB>strategy<TAB>reply".
#
#   scripts/kb-replies.sh BIN_DIR MIND LINES [SAVES]
#
# BIN_DIR holds tn3-mind and tn3-console (e.g. build/rel/bin). With SAVES > 0
# the mind file is first saved that many times by the terminal version in a
# scratch folder (every save reorders the records), so the replies show what
# users get after that many sessions. Nothing is written beside MIND.
set -euo pipefail
[ $# -ge 3 ] || { sed -n 2,10p "$0"; exit 2; }
bin=$1 mind=$2 lines=$3 saves=${4:-0}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$mind" "$scratch/mind.dat"
if [ "$saves" -gt 0 ]; then
    cp "$bin/tn3-console" "$scratch/"
    for _ in $(seq "$saves"); do
        (cd "$scratch" && echo /quit | ./tn3-console >/dev/null)
    done
fi
while IFS= read -r line || [ -n "$line" ]; do
    [ -z "$line" ] && continue
    out=$("$bin/tn3-mind" why "$scratch/mind.dat" "$line")
    strategy=$(printf '%s\n' "$out" | sed -n 's/^strategy: //p')
    reply=$(printf '%s\n' "$out" | sed -n 's/^answer: "\(.*\)"$/\1/p' | head -1)
    printf '%s\t%s\t%s\n' "$line" "$strategy" "$reply"
done <"$lines"
