#!/usr/bin/env bash
# Whole-process comparison of `csk a -N -p` with `zip -N -r` and with zlib's raw deflate at a 16 KiB window
# (windowBits 14, through Python's zlib), on the text, bin and mixed parts of the benchmark corpus, at levels
# 1, 6 and 9, one thread each. Prints one table row per part and level: wall seconds (best of RUNS), archive
# or stream bytes, csk's speed relative to zip, its size relative to zip, and csk's peak resident memory.
# Every csk archive is also checked with `unzip -t` and extracted by Python's zipfile to compare its bytes
# with the corpus files.
#
#   CORPUS=/work/bench-corpus CSK=build/csk RUNS=3 bash bench/zip_writer.sh
set -euo pipefail
export LC_ALL=C
CORPUS=${CORPUS:-/work/bench-corpus}
CSK=$(realpath "${CSK:-build/csk}")
RUNS=${RUNS:-3}
PARTS=${PARTS:-"text bin mixed"}
LEVELS=${LEVELS:-"1 6 9"}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

[ -d "$CORPUS/text" ] || { echo "no corpus at $CORPUS (run ../shared/bench/make-corpus.sh)"; exit 1; }

# best WALL SECONDS and peak KB of RUNS runs of a command: "seconds kb"
best() {
  local b="" kb=0
  for _ in $(seq "$RUNS"); do
    rm -f "$work"/out.zip
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    read -r s k <"$work/time"
    if [ -z "$b" ] || awk "BEGIN{exit !($s < $b)}"; then b=$s; fi
    [ "$k" -gt "$kb" ] && kb=$k
  done
  echo "$b $kb"
}

printf '%-6s %-3s %9s %9s %9s %12s %12s %12s %7s %7s %8s\n' part lvl csk_s zip_s zlib_s csk_bytes zip_bytes zlib_bytes speed size csk_KB
for part in $PARTS; do
  blob="$CORPUS/blobs/$part.bin"
  for level in $LEVELS; do
    cd "$CORPUS/$part"
    read -r cs ckb < <(best "$CSK" a "-$level" -p "$work/out.zip" usr)
    "$CSK" a "-$level" -p "$work/csk.zip" usr >/dev/null
    read -r zs _ < <(best zip -q "-$level" -r "$work/out.zip" usr)
    zip -q "-$level" -r "$work/zip.zip" usr
    read -r ls _ < <(best python3 -c "
import sys, zlib
c = zlib.compressobj($level, zlib.DEFLATED, -14)
data = open('$blob', 'rb').read()
open('$work/zlib.raw', 'wb').write(c.compress(data) + c.flush())")
    cb=$(stat -c %s "$work/csk.zip"); zb=$(stat -c %s "$work/zip.zip"); lb=$(stat -c %s "$work/zlib.raw")
    unzip -tq "$work/csk.zip" >/dev/null || { echo "unzip -t failed on $part level $level"; exit 1; }
    python3 - "$work/csk.zip" "$CORPUS/$part/usr" <<'EOF' || { echo "contents differ: $part $level"; exit 1; }
import hashlib, os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
got = sorted(hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist() if not n.endswith("/"))
want = sorted(hashlib.sha256(open(os.path.join(d, f), 'rb').read()).hexdigest()
              for d, _, files in os.walk(sys.argv[2]) for f in files)
assert got == want, (len(got), len(want))
EOF
    rm -f "$work/csk.zip" "$work/zip.zip"
    printf '%-6s %-3s %9s %9s %9s %12s %12s %12s %7s %7s %8s\n' "$part" "$level" "$cs" "$zs" "$ls" "$cb" "$zb" "$lb" \
      "$(awk "BEGIN{printf \"%.2fx\", $zs/$cs}")" "$(awk "BEGIN{printf \"%+.1f%%\", ($cb-$zb)*100/$zb}")" "$ckb"
  done
done
