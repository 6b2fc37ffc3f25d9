#!/usr/bin/env bash
# What tools/install-cross-deps.sh refuses in apt-get's simulated plans:
# removals and downgrades, by Debian's version order (epochs included);
# never an upgrade, a new package or a reinstall.
set -uo pipefail
script=${1:?usage: cross_deps_plan_test.sh tools/install-cross-deps.sh}

failures=0
# name | plan lines (\n between) | refused lines the script must print (empty: accepted)
while IFS='|' read -r name plan expected; do
  [[ -z $name || $name == \#* ]] && continue
  printf -v plan '%b' "$plan"
  printf -v expected '%b' "$expected"
  said=$(printf '%s\n' "$plan" | "$script" --refusals)
  status=$?
  want_status=0
  [[ -n $expected ]] && want_status=1
  if [[ $said != "$expected" || $status -ne $want_status ]]; then
    echo "FAIL $name: status $status (want $want_status), said '$said', want '$expected'"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<'CASES'
upgrades_and_new_packages_are_accepted|Inst libc6 [2.36-9+deb12u14] (2.36-9+deb12u15 Debian-Security:12/oldstable-security [amd64])\nInst libsdl2-dev:arm64 (2.26.5+dfsg-1 Debian:12.15/oldstable [arm64])\nConf libc6 (2.36-9+deb12u15 Debian-Security:12/oldstable-security [amd64])|
an_empty_plan_is_accepted||
a_reinstall_is_accepted|Inst zlib1g [1:1.2.13.dfsg-1] (1:1.2.13.dfsg-1 Debian [amd64])|
a_removal_is_refused|Remv libgtest-dev [1.12.1-0.2]\nInst libgtest-dev:arm64 (1.12.1-0.2 Debian [arm64])|remove libgtest-dev
a_downgrade_is_refused|Inst libc6 [2.36-9+deb12u15] (2.36-9+deb12u14 Debian [amd64])|downgrade libc6 2.36-9+deb12u15 to 2.36-9+deb12u14
an_epoch_outranks_the_version|Inst x11-common [1:7.7+23] (7.8 Debian [all])\nInst zlib1g [1:1.2.13] (1:1.2.13.dfsg-1+deb12u1 Debian [amd64])|downgrade x11-common 1:7.7+23 to 7.8
every_refusal_is_named|Remv a [1]\nRemv b [2]\nInst c [3] (2 Debian [amd64])|remove a\nremove b\ndowngrade c 3 to 2
CASES
[[ $failures -eq 0 ]]
