#!/usr/bin/env bash
# Installs the Debian packages the engine, its tools and its tests need.
# Nothing is downloaded at build time; this is the only place packages come from.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git
  libsdl2-dev libfreetype-dev libfontconfig-dev libsndfile1-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libdeflate-dev liblz4-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-wqy-zenhei
  xvfb xauth xdotool x11-utils openbox clang libclang-rt-14-dev python3
  gettext nodejs
)

# --web: the web player's toolchain instead (scripts/build-web.sh): Debian's
# emscripten (whose clang, lld and binaryen it brings), Chromium for the runner
# and tests, dpkg-dev for apt-get source, and fontTools for the page's faces
# of one code page (scripts/web/copy-faces.py).
if [ "${1:-}" = --web ]; then
  packages=(emscripten chromium dpkg-dev nodejs xz-utils ccache python3-fonttools)
fi

# --windows: the Windows build's toolchain (scripts/build-windows.sh): Debian's
# MinGW-w64 with the posix thread model, Wine to run what it builds, dpkg-dev
# for apt-get source and zip for the players' archive.
if [ "${1:-}" = --windows ]; then
  packages=(g++-mingw-w64-x86-64-posix wine64 wine dpkg-dev zip cmake pkg-config)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The editor extension's test packs it and drives a session with npm's tools
# (scripts/install-editor-tools.sh): npm comes with some builds of nodejs and
# is Debian's package of its own otherwise.
if [ "${1:-}" != --web ] && ! command -v npm >/dev/null; then
  missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
