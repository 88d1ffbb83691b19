#!/usr/bin/env bash
# Writes data/mind.dat (Windows-1251, CR LF) from its editable UTF-8 source
# data/mind.txt. Fails without touching mind.dat when a character of the
# source has no Windows-1251 code. Run after every edit of mind.txt, then
# check the result with `tn3-mind lint data/mind.dat`.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp data/mind.dat.XXXXXX)
trap 'rm -f "$tmp"' EXIT
iconv -f UTF-8 -t CP1251 data/mind.txt | sed 's/\r*$/\r/' >"$tmp"
chmod 644 "$tmp"
mv "$tmp" data/mind.dat
trap - EXIT
