#!/usr/bin/env bash
# Installs what a cross build for another Debian architecture needs, when any
# of it is missing: the cross compiler, the emulator that runs the target's
# programs, and the target's own -dev packages through Debian's multiarch.
#
#   tools/install-cross-deps.sh arm64|i386
#   tools/install-cross-deps.sh --refusals < plan   (what it refuses in a plan)
#
# As root it installs them; otherwise it names them and stops. The target's
# libraries must have the same version as this machine's own, so apt may
# upgrade some native packages with them; a plan that would remove or
# downgrade any package is refused before anything is installed.
set -euo pipefail

# What apt-get's simulated plan (on standard input) would remove or
# downgrade, a line each; fails when there is any. An upgrade is no refusal.
refusals() {
  local plan line refused=""
  local removal='^Remv ([^ ]+)'
  # Inst NAME [INSTALLED] (CANDIDATE SUITE [ARCH]) ...: an installed package.
  local replacement='^Inst ([^ ]+) \[([^]]+)\] \(([^ ]+)'
  plan=$(cat)
  while read -r line; do
    if [[ $line =~ $removal ]]; then
      refused+="remove ${BASH_REMATCH[1]}"$'\n'
    elif [[ $line =~ $replacement ]] &&
         dpkg --compare-versions "${BASH_REMATCH[3]}" lt "${BASH_REMATCH[2]}"; then
      refused+="downgrade ${BASH_REMATCH[1]} ${BASH_REMATCH[2]} to ${BASH_REMATCH[3]}"$'\n'
    fi
  done <<<"$plan"
  echo -n "$refused"
  [[ -z $refused ]]
}
if [[ ${1:-} == --refusals ]]; then
  refusals
  exit
fi

arch=${1:?usage: install-cross-deps.sh arm64|i386}
target=(libc6-dev libsdl2-dev libx11-dev libxext-dev libwayland-dev libdecor-0-dev libncurses-dev zlib1g-dev
        libgtest-dev libgmock-dev libbenchmark-dev pkgconf)
case $arch in
  arm64) native=(g++-aarch64-linux-gnu qemu-user-static) ;;
  # The numerics tests check correct rounding against GCC's quad precision,
  # which the cross compiler has for i386 (not for arm64).
  i386) native=(g++-i686-linux-gnu) target+=(libquadmath0) ;;
  *)
    echo "install-cross-deps.sh: no cross build for '$arch' (arm64 or i386)" >&2
    exit 2
    ;;
esac
native+=(cmake make pkg-config desktop-file-utils dpkg-dev file lintian)

# Whether a package is installed for an architecture (or for all).
installed() {
  dpkg-query -W -f='${Architecture} ${Status}\n' "$1" 2>/dev/null |
    grep -E "^($2|all) install ok installed$" >/dev/null
}

missing=()
for package in "${native[@]}"; do
  installed "$package" "$(dpkg --print-architecture)" || missing+=("$package")
done
for package in "${target[@]}"; do installed "$package" "$arch" || missing+=("$package:$arch"); done
[[ ${#missing[@]} -eq 0 ]] && exit 0

known_architecture=no
if dpkg --print-foreign-architectures | grep -qx "$arch"; then known_architecture=yes; fi
if [[ $(id -u) -ne 0 ]]; then
  echo "a cross build for $arch needs these Debian packages: ${missing[*]}" >&2
  [[ $known_architecture == yes ]] || echo "first: sudo dpkg --add-architecture $arch" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt_get() {
  # Waits for another apt-get or dpkg to finish, instead of failing at once.
  apt-get -o DPkg::Lock::Timeout=900 "$@"
}
if [[ $known_architecture == no ]]; then
  echo "adding the $arch architecture to dpkg"
  dpkg --add-architecture "$arch"
fi
apt_get update -qq

plan=$(apt_get -s install --no-install-recommends "${missing[@]}")
if ! refused=$(refusals <<<"$plan"); then
  echo "install-cross-deps.sh: installing ${missing[*]} would" >&2
  echo "$refused" >&2
  exit 1
fi
upgraded=$(grep -E '^Inst [^ ]+ \[' <<<"$plan" | awk '{print $2}' | tr '\n' ' ' || true)
echo "installing: ${missing[*]}"
[[ -z $upgraded ]] || echo "upgrading with them, to the target's versions: $upgraded"
apt_get install -y -qq --no-install-recommends "${missing[@]}"
