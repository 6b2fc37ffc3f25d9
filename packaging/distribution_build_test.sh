#!/usr/bin/env bash
# The build a distribution makes from the source tarball, offline, as its
# packaging tools would:
#
# - a plain cmake configure of the unpacked tarball: build type None, the
#   distribution's compiler and linker flags (dpkg-buildflags, all its
#   hardening) in the environment, prefix /usr, tests on but the end-to-end
#   ones, which this build would not run, none of the project's own checks
#   (warnings stay warnings);
# - the build;
# - ctest -L offline: every test that needs no display, no network and no
#   browser, run with no DISPLAY or WAYLAND_DISPLAY and, as root, in a
#   network namespace of its own with no interface up;
# - cmake --install with DESTDIR: the files where GNUInstallDirs puts them
#   under /usr, the AppStream component true to them, the program running and
#   passing its self-test.
#
#   packaging/distribution_build_test.sh [JOBS]
#
# The build is of the commit checked out (make dist): uncommitted changes
# are not in it.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
scratch=$(mktemp -d /tmp/spindles-distribution.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "distribution-test: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(spindles VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
(cd "$source_dir" && make --no-print-directory dist DIST_DIR="$scratch" >/dev/null)
tar -xzf "$scratch/spindles-$version.tar.gz" -C "$scratch"
src="$scratch/spindles-$version"
build="$src/obj-distribution"

# As debhelper passes them: CMake reads CXXFLAGS and LDFLAGS from the
# environment, and takes no CPPFLAGS, so those go in front of CXXFLAGS. From
# the unpacked sources, whose path the flags map away.
flags() { (cd "$src" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
export CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)"
export LDFLAGS="$(flags LDFLAGS)"
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER CMAKE_BUILD_PARALLEL_LEVEL MAKEFLAGS

configure=(cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr
           -DSPINDLES_END_TO_END_TESTS=OFF)
echo "== ${configure[*]}"
echo "   CXXFLAGS=$CXXFLAGS"
echo "   LDFLAGS=$LDFLAGS"
"${configure[@]}" > "$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "cmake could not configure the build"; }

echo "== cmake --build (-j $jobs)"
cmake --build "$build" -j "$jobs" > "$scratch/build.log" 2>&1 ||
  { tail -n 60 "$scratch/build.log" >&2; fail "the build failed"; }

echo "== ctest -L offline, with no display and no network"
offline=()
if [[ $(id -u) -eq 0 ]] && unshare --net true 2>/dev/null; then
  offline=(unshare --net)
else
  echo "(not root: the tests run with this machine's network)"
fi
(cd "$build" &&
   env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS \
     "${offline[@]}" ctest -L offline -j "$jobs" --output-on-failure) > "$scratch/ctest.log" 2>&1 ||
  { grep -v '^ *[0-9]*/[0-9]* Test *#[0-9]*: .* Passed' "$scratch/ctest.log" | tail -n 80 >&2
    fail "the offline tests failed"; }
grep -E '^[0-9]+% tests passed' "$scratch/ctest.log"
# The offline tests are all there are.
everything=$(cd "$build" && ctest -N | tail -n 1)
[[ $(cd "$build" && ctest -N -L offline | tail -n 1) == "$everything" ]] ||
  fail "tests without the label offline: $everything in all"

echo "== DESTDIR=... cmake --install"
root="$scratch/root"
DESTDIR=$root cmake --install "$build" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
outside=$(find "$root" -mindepth 1 ! -path "$root/usr" ! -path "$root/usr/*")
[[ -z $outside ]] || fail "installed outside /usr: $outside"
for file in bin/spindles share/man/man6/spindles.6 share/doc/spindles/README.md \
            share/applications/org.example.spindles.desktop \
            share/icons/hicolor/256x256/apps/spindles.png; do
  [[ -f $root/usr/$file ]] || fail "not installed where GNUInstallDirs puts it: /usr/$file"
done
python3 "$src/packaging/check_metainfo.py" "$root/usr" org.example.spindles "$version" || fail "see above"
said=$("$root/usr/bin/spindles" --version) || fail "the installed program does not run"
[[ $said == "spindles $version" ]] || fail "the installed spindles --version said: $said"
"$root/usr/bin/spindles" --self-test || fail "the installed program fails its self-test"
echo "distribution-test: passed"
