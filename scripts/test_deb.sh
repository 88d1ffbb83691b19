#!/usr/bin/env bash
# Builds the Debian package from a Release build folder, installs it, and
# talks to the installed tn3-console from PATH in a fresh home: the pair it
# learns must land in $XDG_DATA_HOME/tn3/mind.dat. Removes the package again
# unless it was installed before. Needs root (or sudo).
#
#   scripts/test_deb.sh [BUILD_FOLDER]   (default: build/check-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/check-release}
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

rm -f "$build"/tn3_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tn3_*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Depends

was_installed=$(dpkg-query -W -f='${Status}' tn3 2>/dev/null || true)
cleanup() {
    rm -rf "$scratch"
    case "$was_installed" in
        *"install ok installed"*) ;;
        *) "${sudo_cmd[@]}" dpkg --purge tn3 >/dev/null ;;
    esac
}
scratch=$(mktemp -d)
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "$(realpath "$deb")" >/dev/null

fail() { echo "test_deb: $*" >&2; exit 1; }
[ "$(command -v tn3-console)" = /usr/bin/tn3-console ] || fail "tn3-console is not on PATH"
for f in /usr/bin/tn3 /usr/bin/tn3-mind /usr/share/tn3/mind.dat \
         /usr/share/icons/hicolor/48x48/apps/tn3.png; do
    [ -f "$f" ] || fail "$f is not installed"
done
desktop-file-validate /usr/share/applications/tn3.desktop

# A fresh user: no settings, no data folder; XDG variables as a desktop sets them.
home=$scratch/home
mkdir -p "$home"
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME= \
        tn3-console "$@"
}
run --help | grep -qF "$home/.config/tn3/tn3.ini" || fail "--help does not name the settings file"
out=$(printf 'Привет\nКак дела?\n**Отлично\n' | run)
echo "$out"
mind=$home/data/tn3/mind.dat
[ -f "$mind" ] || fail "no mind file in the data folder"
# The mind file is Windows-1251 with CR LF: compare bytes as hex pairs.
hex() { od -An -tx1 -v | tr -d ' \n' | sed 's/../& /g'; }
learned=$(printf 'Как дела?\r\nОтлично.\r\n' | iconv -f UTF-8 -t WINDOWS-1251 | hex)
[[ " $(hex <"$mind")" == *" $learned"* ]] || fail "the learned pair is not in $mind"
[ ! -e /usr/bin/mind.dat ] && [ ! -e /usr/bin/tn3.ini ] || fail "files written beside the program"
echo "test_deb: the installed package learns into $mind"
