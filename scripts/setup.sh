#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Quiet when everything is there already. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake g++ make
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-multimedia-dev libqt6svg6 qt6-translations-l10n
    fonts-dejavu-core
    libstemmer-dev libhunspell-dev hunspell-ru
    # The second compiler CI builds with, the package builder's library
    # dependency finder and the menu entry's checker.
    clang dpkg-dev desktop-file-utils
    libclang-rt-14-dev
)
# Extra tools for looking at the window by hand (screenshots under Xvfb).
if [ "${1:-}" = "--screenshots" ]; then
    packages+=(xvfb xauth imagemagick x11-apps xdotool)
fi
# The Windows build: the mingw-w64 cross compiler with posix threads, and Wine
# to run its tests (scripts/windows-check.sh).
if [ "${1:-}" = "--windows" ]; then
    packages+=(g++-mingw-w64-x86-64-posix wine wine64)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing+=("$p") ;;
    esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
install() {
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "${missing[@]}"
}
if ! install; then
    "${sudo_cmd[@]}" apt-get update -q -o DPkg::Lock::Timeout=600
    install
fi
