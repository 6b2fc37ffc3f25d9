#!/usr/bin/env bash
# Installs the Debian packages that one or more purposes need, when any is
# missing. As root it installs them; otherwise it names them and stops.
#
#   tools/install-deps.sh PURPOSE...
#
#   run      build and run the program (make run, make build)
#   web      build the page for a browser tab (make web)
#   package  build the Debian package (make package)
#   test     all of the above, and what the tests, benchmarks and checks use
#            (make test, CI)
#
# A package goes into the one list of the purpose that needs it.
set -euo pipefail

run_packages=(
  cmake make g++ pkg-config
  libsdl2-dev libx11-dev libxext-dev libwayland-dev libdecor-0-dev libncurses-dev zlib1g-dev
)
web_packages=(
  cmake make emscripten node-acorn python3
)
package_packages=(
  dpkg-dev file
)
test_packages=(
  clang clang-format libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the recorder's files, as tools of their own read them
  apngdis pngcheck
  xvfb xdotool imagemagick x11-utils openbox tmux
  # the daemon that runs the program as its hack; a session bus of the
  # tests' own and a stand-in for the desktop's screensaver on it
  xscreensaver dbus-daemon python3-gi gir1.2-glib-2.0
  # the idle daemon that starts the program on sway
  swayidle
  weston sway grim wtype libdecor-0-plugin-1-cairo libgl1-mesa-dri
  python3 python3-pytest python3-xlib
  desktop-file-utils appstream lintian diffoscope-minimal
  chromium python3-websocket fonts-dejavu-core
  # the browser tests' other two engines: Gecko and WebKit
  firefox-esr webkit2gtk-driver
)

usage() {
  echo "usage: $0 run|web|package|test..." >&2
  exit 2
}
[[ $# -gt 0 ]] || usage

wanted=()
for purpose in "$@"; do
  case $purpose in
    run) wanted+=("${run_packages[@]}") ;;
    web) wanted+=("${web_packages[@]}") ;;
    package) wanted+=("${run_packages[@]}" "${package_packages[@]}") ;;
    test) wanted+=("${run_packages[@]}" "${web_packages[@]}" "${package_packages[@]}"
                   "${test_packages[@]}") ;;
    *) usage ;;
  esac
done

# Installed for this machine's architecture (or for all): with a cross
# build's architectures added, dpkg lists a library once per architecture.
native=$(dpkg --print-architecture)
missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Architecture} ${Status}\n' "$package" 2>/dev/null |
    grep -E "^($native|all) install ok installed$" >/dev/null || missing+=("$package")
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
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
