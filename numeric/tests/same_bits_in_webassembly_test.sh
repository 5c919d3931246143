#!/usr/bin/env bash
# The portable math functions built with emscripten and run under node give
# the same bits as the native build: bits_digest prints the same lines.
#   same_bits_in_webassembly_test.sh NATIVE_BITS_DIGEST SOURCE_DIRECTORY BUILD_DIRECTORY
set -u
native=$1
source=$2
build=$3

for tool in em++ node; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "FAIL: $tool is missing; run scripts/setup.sh, which installs Debian's emscripten and node"
    exit 1
  fi
done

work=$(mktemp -d "$build/same_bits_in_webassembly.XXXXXX")
trap 'rm -rf "$work"' EXIT
export NODE_PATH=/usr/share/nodejs
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3

# One file with the WebAssembly inside: emscripten 3.1.6 would fetch() a
# separate .wasm by its path, which the fetch of node 18 and later refuses.
if ! em++ -std=c++20 -O2 -ffp-contract=off -sENVIRONMENT=node -sSINGLE_FILE=1 -I"$source" \
  "$source"/numeric/*.cpp "$source/numeric/tests/bits_digest.cpp" \
  -o "$work/bits_digest.js" >"$work/em++.log" 2>&1; then
  echo "FAIL: em++ could not build bits_digest:"
  cat "$work/em++.log"
  exit 1
fi
if ! node "$work/bits_digest.js" >"$work/wasm.txt" 2>"$work/node.log"; then
  echo "FAIL: bits_digest under node failed: $(tail -c 2000 "$work/node.log")"
  exit 1
fi
if ! "$native" >"$work/native.txt"; then
  echo "FAIL: the native $native failed"
  exit 1
fi

lines='^(sin|cos|atan2|pow) [0-9a-f]{16}$'
if [ "$(grep -cE "$lines" "$work/native.txt")" -ne 4 ]; then
  echo "FAIL: the native digest is not four lines of digests:"
  cat "$work/native.txt"
  exit 1
fi
if ! diff -u "$work/native.txt" "$work/wasm.txt"; then
  echo "FAIL: the WebAssembly build computes other bits than the native build (diff above)"
  exit 1
fi
echo "Native and WebAssembly builds give the same bits:"
cat "$work/native.txt"
