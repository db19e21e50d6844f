#!/usr/bin/env bash
# Whole-process comparison of csk's reading side with unzip: time and peak resident memory of testing and
# extracting the same archives, side by side. The archives are made here with zip and Python: a deflated
# text and random data, a stored archive, 65535 one-byte members, and 65535 members with 79+ character names
# (the largest directory csk holds in memory).
#
#   bash bench/csk_read.sh [BUILD_DIR]     # default: build
set -euo pipefail
build=${1:-build}
csk=$(realpath "$build/csk")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import random, zipfile
random.seed(1)
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 9))) for _ in range(5000)]
with open('text.txt', 'w') as f:
    for i in range(1500000):
        f.write(' '.join(random.choice(words) for _ in range(10)) + '\n')
with open('random.bin', 'wb') as f:
    f.write(random.randbytes(50_000_000))
with zipfile.ZipFile('many.zip', 'w') as z:
    for i in range(65535):
        z.writestr('D/F%05d.TXT' % i, b'x')
with zipfile.ZipFile('longnames.zip', 'w') as z:
    for i in range(65535):
        z.writestr('D/' + 'N' * 70 + '%05d.TXT' % i, b'')
PY
zip -q -6 deflated.zip text.txt random.bin
zip -q -0 stored.zip text.txt random.bin

measure() {  # label command...
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>&1 || true
  read -r secs kb <time.txt
  printf '%-34s %8s s %9s KiB peak\n' "$label" "$secs" "$kb"
}

for a in deflated.zip stored.zip many.zip longnames.zip; do
  echo "== $a ($(stat -c %s "$a") bytes)"
  measure "csk t" "$csk" t "$a"
  measure "unzip -tq" unzip -tq "$a"
  if [ "$a" = deflated.zip ] || [ "$a" = stored.zip ]; then
    rm -rf out1 out2
    measure "csk x -o" "$csk" x "$a" -d out1 -o
    measure "unzip -qo" unzip -qo "$a" -d out2
    cmp out1/text.txt text.txt && cmp out1/random.bin random.bin || echo "csk x output differs!"
  fi
done
