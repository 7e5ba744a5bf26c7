#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, and nothing else.
# Safe to run again: packages that are already there are skipped.
# Usage: scripts/setup.sh [windows|web]   ("windows" adds the cross compilers, GoogleTest's
# sources, Wine with its 32-bit half, icotool, which makes the programs' icon, and makensis,
# which makes the installer, for scripts/test-windows.sh; "web" adds emscripten (with Node.js),
# GoogleTest's sources, Chromium, its driver and Selenium, for scripts/web.sh and
# scripts/test-web.sh; the Linux build does without them)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  fonts-ipafont-gothic
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils openbox xdotool imagemagick time
  dpkg-dev desktop-file-utils appstream man-db groff-base bash-completion librsvg2-bin lintian
  dbus at-spi2-core python3-pyatspi
  # The file-safety tests: access lists, extended attributes, a rename held up.
  acl attr strace
)
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64 wine
    wine32:i386 icoutils nsis)
fi
if [ "${1:-}" = web ]; then
  packages+=(emscripten googletest chromium chromium-driver python3-selenium)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Wine's 32-bit half (wine32:i386) comes from Debian's i386 architecture, added once.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
