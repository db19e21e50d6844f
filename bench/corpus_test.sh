#!/usr/bin/env bash
# Whole-process testing speed on the benchmark corpus: `csk t` against `unzip -tq` and `7zz t` on `zip -6 -r`
# archives of the text, bin and mixed parts, side by side in one hyperfine run each, with csk's peak memory.
#
#   CORPUS=/tmp/corpus bash bench/corpus_test.sh [BUILD_DIR]    # default: build
set -euo pipefail
build=${1:-build}
csk=$(realpath "$build/csk")
corpus=${CORPUS:-/tmp/corpus}
[ -d "$corpus/text" ] || { echo "no corpus at $corpus (CORPUS=DIR bash ../shared/bench/make-corpus.sh)"; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

for part in text bin mixed; do
  (cd "$corpus/$part" && zip -q -r -6 "$work/$part.zip" .)
  echo "== $part: $(stat -c %s "$work/$part.zip") bytes"
  peers=("unzip -tq $work/$part.zip")
  command -v 7zz >/dev/null && peers+=("7zz t $work/$part.zip")
  hyperfine -N -w 1 -r 7 "$csk t $work/$part.zip" "${peers[@]}" 2>/dev/null | grep -E 'Time|times faster'
  /usr/bin/time -f "csk t peak resident: %M KiB" "$csk" t "$work/$part.zip" 2>&1 >/dev/null | tail -n 1
done
