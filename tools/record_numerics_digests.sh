#!/usr/bin/env bash
# Records what the references of the numerics tests give on x86-64, for the
# targets that have no such reference (arm64: no x87 long double; i386: no
# 128-bit integers): the digests of the digest program, and the digest of
# every ReferenceSweep's reference results. Run it after a change to a
# sweep's operands or to the digest program, from a native x86-64 build:
#
#   tools/record_numerics_digests.sh [BUILD_DIR]     (build unless told)
#
# and commit tests/numerics/numerics_digests.txt and recorded_digests.inc.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tests=$build/tests/numerics
if [[ $(uname -m) != x86_64 ]] || ! file -L "$tests/spindles_numerics_tests" | grep -q x86-64; then
  echo "record_numerics_digests.sh: the record is made by a native x86-64 build" >&2
  exit 1
fi

"$tests/spindles_numerics_digest" > tests/numerics/numerics_digests.txt

lines=$(mktemp /tmp/spindles-digests.XXXXXX)
trap 'rm -f "$lines"' EXIT
for program in spindles_numerics_tests spindles_numerics_soft_tests; do
  SPINDLES_RECORD_DIGESTS=$lines "$tests/$program" --gtest_brief=1 > /dev/null
done
{
  echo "// Written by tools/record_numerics_digests.sh; record again rather than edit."
  LC_ALL=C sort -u "$lines"
} > tests/numerics/recorded_digests.inc
echo "recorded $(grep -c '^    {' tests/numerics/recorded_digests.inc) sweeps and the digest program's" \
     "$(wc -l < tests/numerics/numerics_digests.txt) digests"
