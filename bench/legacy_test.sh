#!/usr/bin/env bash
# Whole-process testing of the largest legacy archives (shrunk, reduced, imploded members from 1989-1993):
# `csk t` against `unzip -tq`, side by side in one hyperfine run each.
#
#   bash bench/legacy_test.sh [BUILD_DIR]    # default: build; needs ../shared/testdata/legacy
set -euo pipefail
build=${1:-build}
csk=$(realpath "$build/csk")
legacy=$(cd "$(dirname "$0")/.." && pwd)/../shared/testdata/legacy
[ -d "$legacy" ] || { echo "no legacy archives at $legacy"; exit 1; }
for name in cc-tika-moby d2-implode-comment sc-shrink d2-pkz110-shrink d2-pkz80-reduce4; do
  echo "== $name.zip"
  hyperfine -N -w 3 -r 30 "$csk t $legacy/$name.zip" "unzip -tq $legacy/$name.zip" 2>/dev/null |
    grep -E 'Time|times faster'
done
