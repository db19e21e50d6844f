#!/usr/bin/env bash
# The recovery table of `csk fix` against `zip -FF`: archives damaged on purpose (cut at 10, 50 and 90 % of
# their length, central directory zeroed, end record removed, one member's data flipped, 1 KB of garbage
# between two members, a data-descriptor archive cut in its last member), made from the benchmark corpus
# (or a small sample when there is none), a data-descriptor archive written by Python to a pipe, and the
# legacy fixtures. For each: the members of the intact archive, the members of csk fix's output that pass
# `unzip -t` and are byte for byte the original (csk x), the members of zip -FF's output that pass
# `unzip -t`, and every member of csk fix's output less those that differ (reduced ones included).
#
#   CORPUS=/tmp/corpus bash bench/repair_table.sh [BUILD_DIR]    # default: build
set -euo pipefail
build=${1:-build}
csk=$(realpath "$build/csk")
corpus=${CORPUS:-/tmp/corpus}
legacy=$(dirname "$0")/../../shared/testdata/legacy
for tool in zip unzip python3; do command -v $tool >/dev/null || { echo "$tool is needed"; exit 1; }; done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# Sources: name and intact archive.
sources=()
if [ -d "$corpus/text" ]; then
  for part in text bin mixed; do
    (cd "$corpus/$part" && zip -q -r -6 "$work/corpus-$part.zip" .)
    sources+=("corpus-$part")
  done
else
  mkdir -p "$work/sample/sub"
  python3 - "$work/sample" <<'EOF'
import os, random, sys
d = sys.argv[1]; r = random.Random(1)
words = "alpha beta gamma delta archive member header deflate stored record".split()
open(os.path.join(d, "text.txt"), "w").write(" ".join(r.choice(words) for _ in range(20000)))
open(os.path.join(d, "random.bin"), "wb").write(bytes(r.randrange(256) for _ in range(30000)))
open(os.path.join(d, "empty.txt"), "w").close()
open(os.path.join(d, "sub", "more.txt"), "w").write(" ".join(r.choice(words) for _ in range(5000)))
EOF
  (cd "$work/sample" && zip -q -r "$work/sample.zip" .)
  sources+=("sample")
fi
python3 - "$work" <<'EOF'
import os, random, sys, zipfile
w = sys.argv[1]; r = random.Random(2)
text = " ".join(r.choice(["repair", "table", "descriptor", "stream"]) for _ in range(30000)).encode()
with open(os.path.join(w, "descriptors.zip"), "wb") as f:
    class Pipe:  # no seek, no tell: zipfile writes a data descriptor after every member
        def write(self, b): return f.write(b)
        def flush(self): f.flush()
    z = zipfile.ZipFile(Pipe(), "w")
    z.writestr(zipfile.ZipInfo("deflated.txt"), text, zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo("stored.bin"), os.urandom(20000), zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo("stored.txt"), text[:20000], zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo("last.bin"), os.urandom(20000), zipfile.ZIP_DEFLATED)
    z.close()
EOF
sources+=("descriptors")
if [ -d "$legacy" ]; then
  for f in d2-hw-shrink d2-hw-reduce4 d2-hw-implode d2-pkz204-normal cc-minotaur-comments d2-pkz204-store; do
    cp "$legacy/$f.zip" "$work/$f.zip"
    sources+=("$f")
  done
fi

damage() {  # damage KIND IN OUT
  python3 - "$@" <<'EOF'
import random, struct, sys
kind, src, dst = sys.argv[1:]
d = bytearray(open(src, "rb").read())
e = d.rfind(b"PK\x05\x06")
cd = struct.unpack_from("<I", d, e + 16)[0]
members = []
at = cd
while d[at:at + 4] == b"PK\x01\x02":
    n, m, k = struct.unpack_from("<HHH", d, at + 28)
    csize = struct.unpack_from("<I", d, at + 20)[0]
    local = struct.unpack_from("<I", d, at + 42)[0]
    ln, lm = struct.unpack_from("<HH", d, local + 26)
    members.append((local, local + 30 + ln + lm, local + 30 + ln + lm + csize))
    at += 46 + n + m + k
if kind == "cut10": d = d[:len(d) // 10]
elif kind == "cut50": d = d[:len(d) // 2]
elif kind == "cut90": d = d[:len(d) * 9 // 10]
elif kind == "cd-zeroed": d[cd:e] = bytes(e - cd)
elif kind == "end-removed": d = d[:e]
elif kind == "flipped":
    for local, data, end in members:
        if end - data >= 16:
            mid = (data + end) // 2
            d[mid:mid + 8] = bytes(b ^ 0xFF for b in d[mid:mid + 8])
            break
elif kind == "garbage":
    g = bytes(random.Random(21).choice([b for b in range(256) if b != 0x50]) for _ in range(1024))
    at = members[1][0] if len(members) > 1 else members[0][2]
    d[at:at] = g
elif kind == "cut-in-last":
    local, data, end = members[-1]
    d = d[:(data + end) // 2]
open(dst, "wb").write(d)
EOF
}

intact_count() { unzip -t "$1" 2>/dev/null | grep -c ' OK$' || true; }

# Members of csk fix's output that pass unzip -t and are byte for byte what csk x gives from the original.
ours_count() {  # ours_count FIXED ORIGINAL_DIR
  [ -f "$1" ] || { echo 0 0; return; }
  rm -rf "$work/rec"; mkdir "$work/rec"
  "$csk" x -q "$1" -d "$work/rec" >/dev/null 2>&1 || true
  # A file that differs from the original, or that the original does not have, counts against the output.
  local bad
  bad=$(diff -rq "$work/rec" "$2" 2>/dev/null | grep -c -e '^Files .* differ$' -e "^Only in $work/rec" || true)
  local n; n=$(intact_count "$1")
  local all; all=$(unzip -Z1 "$1" 2>/dev/null | wc -l)
  echo "$((n - bad)) $((all - bad))"
}

printf '%-22s %-20s %8s %6s %8s %9s\n' case damage members ours "zip -FF" "ours, all"
for s in "${sources[@]}"; do
  rm -rf "$work/orig"; mkdir "$work/orig"
  "$csk" x -q "$work/$s.zip" -d "$work/orig" >/dev/null 2>&1 || true
  members=$(unzip -Z1 "$work/$s.zip" | wc -l)
  kinds="cut10 cut50 cut90 cd-zeroed end-removed flipped garbage"
  [ "$s" = descriptors ] && kinds="$kinds cut-in-last"
  for k in $kinds; do
    damage "$k" "$work/$s.zip" "$work/damaged.zip"
    rm -f "$work/fixed.zip" "$work/ff.zip"
    "$csk" fix -q "$work/damaged.zip" -o "$work/fixed.zip" >/dev/null 2>&1 || true
    (printf 'y\n'; yes e) 2>/dev/null | head -c 4000 | timeout 60 zip -FF "$work/damaged.zip" --out "$work/ff.zip" \
      >/dev/null 2>&1 || true
    read -r ours all < <(ours_count "$work/fixed.zip" "$work/orig")
    theirs=0; [ -f "$work/ff.zip" ] && theirs=$(intact_count "$work/ff.zip")
    printf '%-22s %-20s %8s %6s %8s %9s\n' "$s" "$k" "$members" "$ours" "$theirs" "$all"
  done
done
echo "(ours and zip -FF: members that pass unzip -t, which leaves reduced members aside; ours, all: every member"
echo " of csk fix's output, less those that differ from the original)"
