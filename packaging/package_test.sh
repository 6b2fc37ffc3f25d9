#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no error in it, it
# recommends what draws a Wayland window's title bar, it installs with
# apt-get, its desktop entry and AppStream component hold, the installed
# program runs (its version, its self-test, and a short scripted run in a tmux
# pane), and it removes without leaving a file.
#
#   packaging/package_test.sh BUILD_DIR
#
# A cross build's package (make package ARCH=arm64) is the target's: its
# program is built for the package's architecture, it installs with the
# target's libraries, and where this machine cannot run it (arm64), it runs
# under qemu's user-mode emulator; i386 runs natively.
#
# Needs root (it installs a package); without it, says so and passes.
set -euo pipefail

build=${1:?usage: package_test.sh BUILD_DIR}
if [[ $(id -u) -ne 0 ]]; then
  echo "package-test: skipped: installing the package needs root"
  exit 0
fi
if dpkg-query -W -f='${Status}' spindles 2>/dev/null | grep -q 'install ok installed'; then
  echo "package-test: spindles is installed already; this test installs and removes" \
       "its own package, so remove that one first (apt-get remove spindles)" >&2
  exit 1
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
debs=("$build"/spindles_"${version}"_*.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] ||
  { echo "package-test: not one spindles_${version}_*.deb in $build (make package)" >&2; exit 1; }
deb=$(realpath "${debs[0]}")
arch=$(dpkg-deb -f "$deb" Architecture)
native_arch=$(dpkg --print-architecture)
# The package's program must be the architecture's, as `file` names it.
case $arch in
  amd64) machine=x86-64 ;;
  i386) machine="Intel 80386" ;;
  arm64) machine="ARM aarch64" ;;
  *) echo "package-test: no check for a package of architecture $arch" >&2; exit 1 ;;
esac
emulator=()
if [[ $arch != "$native_arch" && ! ($native_arch == amd64 && $arch == i386) ]]; then
  emulator=(qemu-"$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)"-static
            -L /usr/"$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)")
fi
if [[ $arch != "$native_arch" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  echo "package-test: dpkg does not know $arch (tools/install-cross-deps.sh $arch)" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/spindles-package-test.XXXXXX)
# In the scratch folder, so that it goes with it: tmux keeps its socket when
# the session's command ends, and kill-server then finds no server to end.
socket="$scratch/tmux.socket"
installed=no
export DEBIAN_FRONTEND=noninteractive
apt_get() {
  # Waits for another apt-get or dpkg to finish, instead of failing at once.
  apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"
}
clean_up() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  if [[ $installed == yes ]]; then apt_get purge spindles >/dev/null || true; fi
  rm -rf "$scratch"
}
trap clean_up EXIT
fail() {
  echo "package-test: $*" >&2
  exit 1
}

echo "== $deb: Architecture $arch"
mkdir "$scratch/contents"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$scratch/contents" ./usr/games/spindles
described=$(file -b "$scratch/contents/usr/games/spindles")
[[ $described == *"$machine"* ]] || fail "the package of $arch holds a program for: $described"
echo "its program: $described"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

echo "== lintian -I $deb"
lintian_status=0
# Its temporary files in the scratch folder too: lintian leaves some of its
# caches (mldbm-elf-*) in TMPDIR when it ends.
mkdir "$scratch/lintian-tmp"
TMPDIR="$scratch/lintian-tmp" lintian -I --fail-on error "$deb" > "$scratch/lintian" 2>&1 ||
  lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian" || echo "(no tags)"
[[ $lintian_status -eq 0 ]] || fail "lintian found errors"

echo "== what the package brings for a Wayland window's title bar"
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *libdecor-0-plugin-1-cairo* ]] ||
  fail "the package does not recommend libdecor's plugin (Recommends: '$recommends')"
echo "Recommends: $recommends"

echo "== apt-get install $deb"
installed=yes
apt_get install "$deb" >/dev/null
dpkg-query -L spindles | sort > "$scratch/files"
echo "installed:"
while read -r path; do
  [[ -f $path ]] && echo "  $path"
done < "$scratch/files"

said=$("${emulator[@]}" /usr/games/spindles --version)
[[ $said == "spindles $version" ]] || fail "/usr/games/spindles --version said '$said'"
# The screensaver's hack, where XScreenSaver looks for it: the same program.
said=$("${emulator[@]}" /usr/libexec/xscreensaver/spindles --version 2>&1) ||
  fail "the hack /usr/libexec/xscreensaver/spindles does not run: $said"
[[ $said == "spindles $version" ]] || fail "the hack's --version said '$said'"
# The drawing and a cycle of playback in memory, held against the pinned
# pages: the package's own build of the numbers, under emulation too.
said=$("${emulator[@]}" /usr/games/spindles --self-test 2>&1) ||
  fail "/usr/games/spindles --self-test failed: $said"
echo "$said"
[[ $said == "spindles: self-test passed: the drawing's pages 1 to 6 and a cycle of playback are the pinned ones" ]] ||
  fail "/usr/games/spindles --self-test said '$said'"
desktop-file-validate /usr/share/applications/org.example.spindles.desktop ||
  fail "the installed desktop entry is not valid"
python3 "$(dirname "$0")/check_metainfo.py" /usr org.example.spindles "$version" ||
  fail "the installed AppStream component does not hold"
# One story: an animation to watch is in the games section, its program in
# /usr/games as Debian keeps those, in the menu's games, with its manual
# page in section 6.
section=$(dpkg-deb -f "$deb" Section)
[[ $section == games ]] || fail "the package's section is $section"
grep -qx 'Categories=Game;Amusement;' /usr/share/applications/org.example.spindles.desktop ||
  fail "the desktop entry's categories are not Game and Amusement"
[[ -f /usr/share/man/man6/spindles.6.gz ]] || fail "no manual page in section 6"
# The release the package's changelog names is the AppStream component's.
changelog_day=$(date -u -d "$(zcat /usr/share/doc/spindles/changelog.gz |
                              sed -n 's/^ -- .*  //p' | head -n 1)" +%F)
grep -q "<release version=\"$version\" date=\"$changelog_day\"" \
     /usr/share/metainfo/org.example.spindles.metainfo.xml ||
  fail "the AppStream release is not $version of $changelog_day, the changelog's"

echo "== a scripted run in a tmux pane${emulator[*]:+, under ${emulator[*]}}"
# Enter skips the drawing, Esc ends the playback: status 0.
cat > "$scratch/run.sh" <<SCRIPT
printf '\\r\\x1b' | ${emulator[*]} /usr/games/spindles --terminal 2> stderr
echo \$? > status.part && mv status.part status
SCRIPT
env -u DISPLAY -u WAYLAND_DISPLAY -u TMUX LANG=C.UTF-8 \
  tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 24 -c "$scratch" "bash run.sh"
for _ in $(seq 300); do
  [[ -f $scratch/status ]] && break
  sleep 0.1
done
[[ -f $scratch/status ]] || fail "the scripted run did not end within 30 s"
status=$(cat "$scratch/status")
[[ $status == 0 ]] || fail "the scripted run ended with status $status: $(cat "$scratch/stderr")"
[[ ! -s $scratch/stderr ]] || fail "the scripted run wrote: $(cat "$scratch/stderr")"
echo "ended with status 0"

echo "== apt-get purge spindles"
apt_get purge spindles >/dev/null
installed=no
if dpkg-query -W -f='${Status}' spindles 2>/dev/null | grep -q 'installed'; then
  fail "spindles is still installed"
fi
left=()
while read -r path; do
  # Folders the package shares with others (/usr/share/icons/...) stay.
  if [[ -e $path && ! -d $path ]] || [[ $path == */spindles && -e $path ]]; then left+=("$path"); fi
done < "$scratch/files"
[[ ${#left[@]} -eq 0 ]] || fail "left after removal: ${left[*]}"
echo "package-test: passed"
