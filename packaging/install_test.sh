#!/usr/bin/env bash
# The install from the build folder, and its undo, into a scratch DESTDIR:
#
#   file_list        under umask 077, exactly the files an install must give,
#                    with their modes, every folder 0755, nothing outside the
#                    prefix; the desktop entry valid; the program runs and
#                    passes its self-test.
#   metainfo         the AppStream component valid and true to the install,
#                    its screenshots the build's stills (check_metainfo.py).
#   uninstall_leaves_nothing
#                    installed twice, then uninstalled: nothing is left, not
#                    even the folders; a second uninstall passes over what is
#                    gone and names it.
#   uninstall_keeps_what_was_there
#                    into a tree that has folders and other programs' files
#                    where the install goes: the uninstall leaves the tree as
#                    it was before the install, empty folders included.
#   relative_prefix  installed with a prefix relative to the folder the
#                    install runs in, which CMake takes from there: the
#                    uninstall leaves nothing.
#   uninstall_needs_an_install
#                    with no install made, the uninstall refuses and says so.
#
#   packaging/install_test.sh CASE BUILD_DIR WORK_DIR VERSION STILLS_DIR [EMULATOR...]
#
# Its installs are of the component `spindles`, whose manifest is the
# build's install_manifest_spindles.txt: the manifest of a `make install`
# the user made stays as it was. EMULATOR runs a cross build's program.
set -euo pipefail

case_name=${1:?usage: install_test.sh CASE BUILD_DIR WORK_DIR VERSION STILLS_DIR [EMULATOR...]}
build=${2:?}
work=${3:?}
version=${4:?}
stills=${5:?}
shift 5
emulator=("$@")
here=$(cd "$(dirname "$0")" && pwd)

prefix=/opt/spindles-check
root="$work/root"
expected_files=(
  "755 bin/spindles"
  "644 share/applications/org.example.spindles.desktop"
  "644 share/applications/screensavers/spindles.desktop"
  "644 share/doc/spindles/LICENSE"
  "644 share/doc/spindles/README.md"
  "644 share/icons/hicolor/128x128/apps/spindles.png"
  "644 share/icons/hicolor/16x16/apps/spindles.png"
  "644 share/icons/hicolor/24x24/apps/spindles.png"
  "644 share/icons/hicolor/256x256/apps/spindles.png"
  "644 share/icons/hicolor/32x32/apps/spindles.png"
  "644 share/icons/hicolor/48x48/apps/spindles.png"
  "644 share/icons/hicolor/64x64/apps/spindles.png"
  "644 share/man/man6/spindles.6"
  "644 share/metainfo/org.example.spindles.metainfo.xml"
  "644 share/xscreensaver/config/spindles.xml"
)
# The hack, where XScreenSaver looks for it: the program itself.
hack_link="l libexec/xscreensaver/spindles -> ../../bin/spindles"

rm -rf "$work"
mkdir -p "$root"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install test ($case_name): $*" >&2
  exit 1
}
install_it() {
  (umask "${1:-022}" &&
   DESTDIR=$root cmake --install "$build" --prefix "$prefix" --component spindles) \
    > "$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
}
uninstall_it() {
  DESTDIR=$root cmake -DBUILD_DIR="$build" -DCOMPONENT="${1:-spindles}" -P "$here/uninstall.cmake"
}
# Every file and folder under the root, with its type and mode.
tree_of() {
  (cd "$root" && find . -mindepth 1 -printf '%y %m %P\n' | LC_ALL=C sort)
}

case $case_name in
  file_list)
    install_it 077
    outside=$(find "$root" -mindepth 1 ! -path "$root/opt" ! -path "$root$prefix" \
                ! -path "$root$prefix/*")
    [[ -z $outside ]] || fail "installed outside the prefix: $outside"
    installed=$(cd "$root$prefix" && find . -type f -printf '%m %P\n' | LC_ALL=C sort -k2)
    expected=$(printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort -k2)
    [[ $installed == "$expected" ]] ||
      fail "installed (mode path):"$'\n'"$installed"$'\n'"expected:"$'\n'"$expected"
    # Folders are 0755 under any umask, those above the prefix that the
    # install made too.
    wrong=$(cd "$root" && find . -mindepth 1 -type d ! -perm 755 -printf '%m %P\n')
    [[ -z $wrong ]] || fail "folders not 0755 after an install under umask 077:"$'\n'"$wrong"
    others=$(cd "$root$prefix" && find . -mindepth 1 ! -type f ! -type d -printf '%y %P -> %l\n')
    [[ $others == "$hack_link" ]] || fail "neither files nor folders: $others, not $hack_link"
    [[ -x $root$prefix/libexec/xscreensaver/spindles ]] || fail "the hack's link leads nowhere"
    said=$(desktop-file-validate "$root$prefix/share/applications/org.example.spindles.desktop" 2>&1) ||
      fail "desktop-file-validate: $said"
    [[ -z $said ]] || fail "desktop-file-validate: $said"
    said=$("${emulator[@]}" "$root$prefix/bin/spindles" --version 2>&1) ||
      fail "the installed spindles --version failed: $said"
    [[ $said == "spindles $version" ]] || fail "the installed spindles --version said: $said"
    said=$("${emulator[@]}" "$root$prefix/bin/spindles" --self-test 2>&1) ||
      fail "the installed spindles --self-test failed: $said"
    [[ $said == "spindles: self-test passed: the drawing's pages 1 to 6 and a cycle of playback are the pinned ones" ]] ||
      fail "the installed spindles --self-test said: $said"
    ;;
  metainfo)
    install_it
    python3 "$here/check_metainfo.py" "$root$prefix" org.example.spindles "$version" "$stills" || fail "see above"
    ;;
  uninstall_leaves_nothing)
    install_it
    # The second install finds every folder there already.
    install_it
    uninstall_it > "$work/uninstall.log" 2>&1 ||
      fail "the uninstall failed: $(cat "$work/uninstall.log")"
    left=$(tree_of)
    [[ -z $left ]] || fail "left after the uninstall:"$'\n'"$left"
    said=$(uninstall_it 2>&1) || fail "a second uninstall failed: $said"
    grep -q "not there any more: $root$prefix/bin/spindles" <<< "$said" ||
      fail "a second uninstall did not name what is gone: $said"
    ;;
  uninstall_keeps_what_was_there)
    mkdir -p "$root$prefix/bin" "$root$prefix/share/man/man6" \
             "$root$prefix/share/icons/hicolor/16x16/apps" "$root$prefix/share/applications"
    echo other > "$root$prefix/share/applications/other.desktop"
    echo other > "$root$prefix/share/icons/hicolor/16x16/apps/other.png"
    before=$(tree_of)
    install_it
    [[ -f $root$prefix/bin/spindles ]] || fail "nothing was installed"
    uninstall_it > "$work/uninstall.log" 2>&1 ||
      fail "the uninstall failed: $(cat "$work/uninstall.log")"
    after=$(tree_of)
    [[ $after == "$before" ]] ||
      fail "the tree after the uninstall:"$'\n'"$after"$'\n'"before the install:"$'\n'"$before"
    ;;
  relative_prefix)
    (cd "$root" && timeout 60 cmake --install "$build" --prefix relative/prefix \
       --component spindles) > "$work/install.log" 2>&1 ||
      fail "cmake --install failed: $(cat "$work/install.log")"
    [[ -f $root/relative/prefix/bin/spindles ]] || fail "nothing was installed"
    (cd "$root" && cmake -DBUILD_DIR="$build" -DCOMPONENT=spindles -P "$here/uninstall.cmake") \
      > "$work/uninstall.log" 2>&1 ||
      fail "the uninstall failed: $(cat "$work/uninstall.log")"
    left=$(tree_of)
    [[ -z $left ]] || fail "left after the uninstall:"$'\n'"$left"
    ;;
  uninstall_needs_an_install)
    status=0
    said=$(uninstall_it never-installed 2>&1) || status=$?
    [[ $status -ne 0 ]] || fail "an uninstall with no install passed: $said"
    # CMake wraps its error's lines.
    grep -qF "nothing to uninstall: no $build/install_manifest_never-installed.txt" \
      <<< "$(tr -s ' \n' ' ' <<< "$said")" ||
      fail "an uninstall with no install said: $said"
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "install test ($case_name): passed"
