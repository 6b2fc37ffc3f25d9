#!/usr/bin/env bash
# Holds builds for different CPUs against each other: the digest of pages 1
# to 6 after the whole drawing, of every value the drawing stores, the
# world-to-pixel cases and the numbers' digests must be the same, line for
# line, in every build, and in the native build's WebAssembly programs run
# under node (made by its `ctest -L wasm`, run here when they are missing).
#
#   tools/cross_digests.sh NATIVE_BUILD OTHER_BUILD...
#   e.g. tools/cross_digests.sh build build-i386 build-arm64   (make cross-digests)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?usage: cross_digests.sh NATIVE_BUILD OTHER_BUILD...}

cpu_of() {
  file -b "$1/spindles" | cut -d, -f2 | sed 's/^ *//'
}

for build in "$@"; do
  cmake --build "$build" --target digests > /dev/null
done

wasm=$native/tests
if [[ ! -f $wasm/animation/drawing_values.js || ! -f $wasm/animation/drawing_values_traced.js ||
      ! -f $wasm/numerics/numerics_digest.js ]]; then
  (cd "$native" && ctest -L wasm --output-on-failure > /dev/null)
fi
cmake -DOUTPUT="$native/webassembly-digests.txt" -DEMULATOR=node \
      -DDRAWING="$wasm/animation/drawing_values.js" \
      -DDRAWING_TRACED="$wasm/animation/drawing_values_traced.js" \
      -DNUMBERS="$wasm/numerics/numerics_digest.js" -DNUMBERS_SOFT="$wasm/numerics/numerics_digest.js" \
      -P tests/WriteDigests.cmake

reference=$native/digests.txt
echo "== $(cpu_of "$native") ($native):"
sed 's/^/  /' "$reference"
differ=0
compare() {
  if cmp -s "$reference" "$2"; then
    echo "== $1: the same"
  else
    echo "== $1: DIFFERENT"
    diff "$reference" "$2" | sed 's/^/  /' || true
    differ=1
  fi
}
for build in "${@:2}"; do compare "$(cpu_of "$build") ($build)" "$build/digests.txt"; done
compare "WebAssembly (node)" "$native/webassembly-digests.txt"
if [[ $differ -ne 0 ]]; then
  echo "cross-digests: the builds differ" >&2
  exit 1
fi
echo "cross-digests: $(($# + 1)) builds give the same figures"
