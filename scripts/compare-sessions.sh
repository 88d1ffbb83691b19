#!/usr/bin/env bash
# Runs one session through the Linux tn3-console and through the Windows one
# (under Wine), each in a folder with a Cyrillic name holding the same
# knowledge base and settings, and checks that both leave byte-identical
# files: the mind file that learned during the session, the chat log, a
# saved dialog, and what was printed.
#
# usage: scripts/compare-sessions.sh WINDOWS_TN3_CONSOLE_EXE [LINUX_TN3_CONSOLE]
# Without the Linux program, the one of ./test.sh's build is used (built
# when missing). Wine must be set up as scripts/windows-check.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
windows_exe=$(realpath "$1")
linux_exe=${2:-build/test/bin/tn3-console}
if [ ! -x "$linux_exe" ]; then
    cmake -S . -B build/native -DTN3_GUI=OFF -DTN3_TESTS=OFF >/dev/null
    cmake --build build/native --target tn3-console -j"$(nproc)" >/dev/null
    linux_exe=build/native/bin/tn3-console
fi
linux_exe=$(realpath "$linux_exe")
export LC_ALL=C.UTF-8 WINEDEBUG=-all

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Teaching by corrections and by a whole dialog, a new dialog, an update
# file, a saved dialog, and lines the knowledge base does not know.
printf '%s\n' \
    "Привет" "Как дела?" "**Отлично, а у тебя?" "Что ты умеешь?" "**Болтать по-русски." \
    "/add" "/new" "Кто ты?" "**Собеседник." "/update ../обновление.bup" \
    "Как дела?" "/save диалог.txt" "Пока" "/quit" >"$work/session.txt"
printf 'Как погода?\r\nХорошая.\r\nНовое слово\r\nЗапомнил.\r\n' | iconv -f UTF-8 -t CP1251 \
    >"$work/обновление.bup"
# The word-form and spelling retries are off: the Windows build has no
# libraries for them, and the same session must meet the same knowledge base.
printf '[Dialog]\r\nSaveToFile=1\r\n[Search]\r\nMorphology=0\r\nSpelling=0\r\n' >"$work/tn3.ini"

for side in linux windows; do
    dir="$work/$side/Папка программы"
    mkdir -p "$dir/work"
    cp data/mind.dat "$work/tn3.ini" "$dir/"
    cp "$work/обновление.bup" "$dir/"
done
cp "$linux_exe" "$work/linux/Папка программы/tn3-console"
cp "$windows_exe" "$work/windows/Папка программы/tn3-console.exe"

(cd "$work/linux/Папка программы/work" && ../tn3-console <"$work/session.txt" >../out.txt)
(cd "$work/windows/Папка программы/work" &&
    wine ../tn3-console.exe <"$work/session.txt" >../out.txt)

status=0
for f in mind.dat dialogs.txt chatlog.txt out.txt work/диалог.txt; do
    a="$work/linux/Папка программы/$f"
    b="$work/windows/Папка программы/$f"
    if [ ! -e "$a" ] && [ ! -e "$b" ]; then
        continue
    fi
    if ! cmp "$a" "$b"; then
        echo "compare-sessions: $f differs between Linux and Windows" >&2
        status=1
    fi
done
if cmp -s data/mind.dat "$work/linux/Папка программы/mind.dat"; then
    echo "compare-sessions: the session taught nothing: the check proves nothing" >&2
    status=1
fi
[ $status -eq 0 ] && echo "compare-sessions: Linux and Windows files are byte-identical"
exit $status
