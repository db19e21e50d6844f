#!/usr/bin/env bash
# The self-extractor against csk x: the stub's size, the cost of making NAME.EXE, and the time of extracting
# NAME.EXE into a fresh folder against `csk x` of the same archive, with the outputs compared byte for byte.
# The archive is one part of the benchmark corpus (default: mixed, about 40 MB in 6,500 files), zipped by zip
# at level 6; without the corpus, a made-up tree of text and random files of about 40 MB stands in.
#
#   bash bench/sfx.sh [BUILD_DIR] [PART]     # default: build mixed; CORPUS=DIR (default /work/bench-corpus,
#                                            # then /tmp/corpus), RUNS=N (default 5)
set -euo pipefail
build=${1:-build}
part=${2:-mixed}
runs=${RUNS:-5}
csk=$(realpath "$build/csk")
stub=$(realpath "$build/csk_sfx_stub")
corpus=${CORPUS:-}
if [ -z "$corpus" ]; then
  for c in /work/bench-corpus /tmp/corpus; do [ -d "$c/$part" ] && corpus=$c && break; done
fi
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

if [ -n "$corpus" ] && [ -d "$corpus/$part" ]; then
  src="$corpus/$part"
  echo "input: $src ($(find "$src" -type f | wc -l) files, $(du -sb "$src" | cut -f1) bytes)"
else
  src="$work/made"
  python3 - "$src" <<'PY'
import os, random, sys
random.seed(1)
root = sys.argv[1]
words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(2, 9))) for _ in range(3000)]
for i in range(2000):
    d = os.path.join(root, 'd%02d' % (i % 40))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, 'f%04d.txt' % i), 'w') as f:
        f.write(' '.join(random.choice(words) for _ in range(1500)))
    if i % 10 == 0:
        with open(os.path.join(d, 'r%04d.bin' % i), 'wb') as f:
            f.write(random.randbytes(100000))
PY
  echo "input: made-up tree ($(find "$src" -type f | wc -l) files, $(du -sb "$src" | cut -f1) bytes; no corpus found)"
fi
(cd "$src" && zip -q -r -6 "$work/part.zip" .)
echo "archive: $(stat -c %s part.zip) bytes"
echo "stub: $(stat -c %s "$stub") bytes ($(file -b "$stub" | cut -d, -f1-2))"

start=$(date +%s.%N)
"$csk" sfx part.zip -o part.EXE >/dev/null
end=$(date +%s.%N)
printf 'csk sfx: %.3f s, NAME.EXE %s bytes\n' "$(echo "$end - $start" | bc)" "$(stat -c %s part.EXE)"

if command -v hyperfine >/dev/null; then
  hyperfine -N --style basic --runs "$runs" --prepare 'rm -rf out' \
    -n 'csk x' "$csk x part.zip -q -o -d out" \
    -n 'NAME.EXE' "./part.EXE -q -o -d out"
else
  for label in "csk x" "NAME.EXE"; do
    best=""
    for _ in $(seq "$runs"); do
      rm -rf out
      s=$(date +%s.%N)
      if [ "$label" = "csk x" ]; then "$csk" x part.zip -q -o -d out >/dev/null; else ./part.EXE -q -o -d out >/dev/null; fi
      e=$(date +%s.%N)
      t=$(echo "$e - $s" | bc)
      if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    done
    printf '%-10s best of %s: %.3f s\n' "$label" "$runs" "$best"
  done
fi

rm -rf out-csk out-sfx
"$csk" x part.zip -q -o -d out-csk >/dev/null
./part.EXE -q -o -d out-sfx >/dev/null
if diff -r out-csk out-sfx >/dev/null && diff -r "$src" out-sfx >/dev/null; then
  echo "outputs: identical to csk x and to the input"
else
  echo "outputs DIFFER"
  exit 1
fi
