#!/usr/bin/env bash
# Whole-process cost of large archive directories: csk t and csk l beside unzip -tq and unzip -l on archives
# of 65535 members (one-byte stored members with short names, and empty members with 79-character names,
# the largest directory csk holds in memory), time with hyperfine when installed (else the best of a loop)
# and peak resident memory with /usr/bin/time -v.
#
#   bash bench/csk_directory.sh [BUILD_DIR] [CSK_BINARY]   # default: build, BUILD_DIR/csk
set -euo pipefail
build=${1:-build}
csk=$(realpath "${2:-$build/csk}")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import zipfile
with zipfile.ZipFile('many.zip', 'w') as z:
    for i in range(65535):
        z.writestr('D/F%05d.TXT' % i, b'x')
with zipfile.ZipFile('longnames.zip', 'w') as z:
    for i in range(65535):
        z.writestr('D/' + 'N' * 68 + '%05d.TXT' % i, b'')   # 79 characters
with zipfile.ZipFile('deflated.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(65535):
        z.writestr('D/F%05d.TXT' % i, b'small member %d\n' % i)
PY

# Both must agree on what they saw before their times mean anything.
for a in many.zip longnames.zip deflated.zip; do
  "$csk" t "$a" >csk_t.txt || { echo "csk t $a failed"; exit 1; }
  grep -q "^Tested 65535 files.  Found 0 bad files.$" csk_t.txt || { echo "csk t $a: unexpected summary"; exit 1; }
  [ "$(grep -c ' tested ok$' csk_t.txt)" = 65535 ] || { echo "csk t $a: not every member tested ok"; exit 1; }
  unzip -tq "$a" >/dev/null || { echo "unzip -tq $a failed"; exit 1; }
done

timeit() {  # label command...
  local label=$1; shift
  if command -v hyperfine >/dev/null; then
    hyperfine -N -w 2 -r 15 --export-json t.json --output=null "$*" >/dev/null 2>&1
    python3 -c "import json,sys; r=json.load(open('t.json'))['results'][0]; print('%-16s %7.1f ms  (+- %.1f)' % (sys.argv[1], r['mean']*1000, r['stddev']*1000), end='')" "$label"
  else
    local best=999999 t0 t1 ms
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N)
      ms=$(( (t1 - t0) / 1000000 )); [ "$ms" -lt "$best" ] && best=$ms
    done
    printf '%-16s %7s ms  (best of 10)' "$label" "$best"
  fi
  /usr/bin/time -v -o mem.txt "$@" >/dev/null 2>&1 || true
  printf '   %7s KiB peak\n' "$(sed -n 's/.*Maximum resident set size (kbytes): //p' mem.txt)"
}

for a in many.zip longnames.zip deflated.zip; do
  echo "== $a ($(stat -c %s "$a") bytes)"
  timeit "csk t" "$csk" t "$a"
  timeit "unzip -tq" unzip -tq "$a"
  timeit "csk l" "$csk" l "$a"
  timeit "unzip -l" unzip -l "$a"
done
