#!/usr/bin/env bash
# One commit gives the same bytes however it is built:
#
# - the source tarball (make dist), made twice, a second apart, under other
#   umasks, time zones and locales, is the same file;
# - the Debian package (make package), built twice from that tarball,
#   unpacked in two folders of different paths, at different times, with
#   other umasks, time zones, locales and numbers of jobs, and no compiler
#   cache, is the same file.
#
# Where two differ, it names the member that differs (the package's ar
# member, then the file inside it, or a file's mode, owner or time), and
# shows diffoscope's account when diffoscope is installed.
#
#   packaging/reproducible_test.sh [ARCH]
#
# ARCH (arm64, i386) tests the cross build's package instead. The builds are
# of the commit checked out: uncommitted changes are not in them.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-}
scratch=$(mktemp -d /tmp/spindles-reproducible.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "reproducible-test: $*" >&2
  exit 1
}

# The entries of a tar archive, one a line: type and mode, owner, size,
# time and name.
tar_listing() {
  tar -tv --full-time --numeric-owner -f "$1" | LC_ALL=C sort -k6
}

# Names what differs between two tar archives (decompressed): an entry's
# metadata, or a file's bytes.
explain_tars() {
  local a=$1 b=$2 where=$3
  diff <(tar_listing "$a") <(tar_listing "$b") | sed "s|^|  $where: |" >&2 || true
  mkdir -p "$a.x" "$b.x"
  tar -xf "$a" -C "$a.x"
  tar -xf "$b" -C "$b.x"
  local path
  while read -r path; do
    if [[ ! -e $b.x/$path && ! -L $b.x/$path ]]; then
      echo "  $where: $path is only in the first" >&2
    elif ! cmp -s "$a.x/$path" "$b.x/$path"; then
      echo "  $where: $path differs" >&2
    fi
  done < <(cd "$a.x" && find . ! -type d | LC_ALL=C sort)
  while read -r path; do
    [[ -e $a.x/$path || -L $a.x/$path ]] || echo "  $where: $path is only in the second" >&2
  done < <(cd "$b.x" && find . ! -type d | LC_ALL=C sort)
}

# Holds two archives (a .deb or a .tar.gz) to be the same file, else names
# what differs in them and fails.
same_archive() {
  local a=$1 b=$2 what=$3
  cmp -s "$a" "$b" && return 0
  echo "reproducible-test: the two builds' $what differ ($(basename "$a")):" >&2
  local work="$scratch/compare"
  rm -rf "$work"
  mkdir -p "$work/a" "$work/b"
  if [[ $a == *.deb ]]; then
    (cd "$work/a" && ar x "$a")
    (cd "$work/b" && ar x "$b")
    [[ $(ar t "$a") == "$(ar t "$b")" ]] ||
      echo "  the members: $(ar t "$a" | xargs) against $(ar t "$b" | xargs)" >&2
    diff <(ar tv "$a") <(ar tv "$b") | sed 's|^|  ar: |' >&2 || true
    for member in $(ar t "$a"); do
      cmp -s "$work/a/$member" "$work/b/$member" && continue
      echo "  the member $member differs" >&2
      if [[ $member == *.tar.* ]]; then
        (cd "$work" && for side in a b; do
          case $member in
            *.gz) gzip -dc "$side/$member" > "$side/$member.tar" ;;
            *.xz) xz -dc "$side/$member" > "$side/$member.tar" ;;
            *.zst) zstd -qdc "$side/$member" > "$side/$member.tar" ;;
          esac
        done)
        if cmp -s "$work/a/$member.tar" "$work/b/$member.tar"; then
          echo "  $member: the same archive, compressed differently" >&2
        else
          explain_tars "$work/a/$member.tar" "$work/b/$member.tar" "$member"
        fi
      fi
    done
  else
    gzip -dc "$a" > "$work/a/source.tar"
    gzip -dc "$b" > "$work/b/source.tar"
    if cmp -s "$work/a/source.tar" "$work/b/source.tar"; then
      echo "  the same archive, compressed differently" >&2
    else
      explain_tars "$work/a/source.tar" "$work/b/source.tar" "$(basename "$a")"
    fi
  fi
  if command -v diffoscope >/dev/null; then
    echo "  diffoscope:" >&2
    diffoscope --no-progress --text - "$a" "$b" 2>&1 | head -n 200 | sed 's|^|    |' >&2 || true
  fi
  exit 1
}

version=$(sed -n 's/^project(spindles VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
tarball=spindles-$version.tar.gz

echo "== the source tarball, twice"
(cd "$source_dir" && umask 022 && TZ=UTC LC_ALL=C.UTF-8 \
   make --no-print-directory dist DIST_DIR="$scratch/dist-a" >/dev/null)
sleep 1
(cd "$source_dir" && umask 077 && TZ=Pacific/Chatham LC_ALL=C \
   make --no-print-directory dist DIST_DIR="$scratch/dist-b" >/dev/null)
same_archive "$scratch/dist-a/$tarball" "$scratch/dist-b/$tarball" "source tarballs"
echo "the same: $(sha256sum < "$scratch/dist-a/$tarball" | cut -d' ' -f1)"

# Each build from the tarball in a folder of its own, with no compiler cache
# (whose objects could come from elsewhere) and nothing of this shell's
# build settings.
build_package() {
  local dir=$1 umask=$2 tz=$3 locale=$4 jobs=$5
  mkdir -p "$dir"
  tar -xzf "$scratch/dist-a/$tarball" -C "$dir"
  (cd "$dir/spindles-$version" && umask "$umask" &&
     env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER -u CCACHE_BASEDIR \
         -u CCACHE_NOHASHDIR -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS \
         TZ="$tz" LC_ALL="$locale" \
       make --no-print-directory package JOBS="$jobs" ${arch:+ARCH=$arch}) \
    > "$dir.log" 2>&1 || { tail -n 40 "$dir.log" >&2; fail "make package failed in $dir"; }
  local debs=("$dir/spindles-$version/build${arch:+-$arch}-package"/spindles_"$version"_*.deb)
  [[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || fail "not one package in $dir"
  echo "${debs[0]}"
}

echo "== the package${arch:+ for $arch}, twice, from the tarball in two places"
first=$(build_package "$scratch/a" 022 UTC C.UTF-8 6)
echo "built $first"
sleep 1
second=$(build_package "$scratch/the-second-build/in/a/longer/path" 077 Asia/Kathmandu C 4)
echo "built $second"
same_archive "$first" "$second" "packages"
echo "the same: $(sha256sum < "$first" | cut -d' ' -f1)"
echo "reproducible-test: passed"
