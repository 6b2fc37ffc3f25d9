#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any is missing. As root it installs them; otherwise it names them and stops.
set -euo pipefail

packages=(
  cmake make g++ pkg-config clang clang-format libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libncurses-dev
  xvfb xdotool imagemagick x11-utils openbox tmux
  python3 python3-pytest python3-xlib
  zlib1g-dev desktop-file-utils dpkg-dev file lintian
  emscripten node-acorn
  chromium python3-websocket fonts-dejavu-core
  # the browser tests' other two engines: Gecko and WebKit
  firefox-esr webkit2gtk-driver
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "spindles needs these Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
