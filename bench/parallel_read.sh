#!/usr/bin/env bash
# csk t and csk x with 1, 2, 4, 8 and 16 threads (and -j 2 held to two cores by taskset) side by side with
# unzip -tq, 7zz t and unzip -q -o, on the text, bin and mixed parts of the benchmark corpus and on
# /usr/share/doc, each zipped with zip -6 -r -q (folders kept). Medians of hyperfine runs go into a table
# (results.md), the scaling into a PNG plot (scaling.png, by gnuplot), and the peak resident memory of csk
# at 1 and 16 threads into memory.txt. Every extraction goes to a fresh folder that is removed before each
# run (the removal is not timed); csk x's output is compared with unzip's once per archive.
#
#   bash bench/parallel_read.sh [BUILD_DIR] [OUT_DIR]    # defaults: build, bench-results
#   RUNS=5 CORPUS=/path/to/corpus bash bench/parallel_read.sh
#
# The corpus is made with ../shared/bench/make-corpus.sh when $CORPUS has none (default /work/bench-corpus,
# or /tmp/corpus when that one exists). Takes about two to three minutes on 16 cores.
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-bench-results}")
csk="$build/csk"
runs=${RUNS:-3}
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${CORPUS:-}" ]; then
  CORPUS=/work/bench-corpus
  [ -d /tmp/corpus/mixed ] && CORPUS=/tmp/corpus
fi
if [ ! -d "$CORPUS/mixed" ]; then
  CORPUS=$CORPUS bash "$here/../../shared/bench/make-corpus.sh"
fi
for tool in hyperfine unzip zip 7zz gnuplot taskset python3; do
  command -v "$tool" >/dev/null || { echo "parallel_read.sh needs $tool (make bench installs it)"; exit 2; }
done
[ -x "$csk" ] || { echo "no csk in $build"; exit 2; }
mkdir -p "$out"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# The archives, as zip makes them from each tree.
for part in text bin mixed; do
  (cd "$CORPUS/$part" && zip -6 -r -q "$work/$part.zip" .)
done
(cd /usr/share && zip -6 -r -q "$work/doc.zip" doc)
cd "$work"

threads="1 2 4 8 16"
: >"$out/raw.tsv"  # archive  command  median seconds
bench() {  # archive label prepare command
  local archive=$1 label=$2 prepare=$3 cmd=$4
  hyperfine --style none --runs "$runs" --warmup 1 --prepare "$prepare" --export-json h.json "$cmd" >/dev/null 2>&1 ||
    { echo "failed: $cmd"; return; }
  python3 -c 'import json,sys; print(json.load(open("h.json"))["results"][0]["median"])' |
    { read -r m; printf '%s\t%s\t%s\n' "$archive" "$label" "$m" >>"$out/raw.tsv"; }
}

for a in text bin mixed doc; do
  z="$work/$a.zip"
  echo "== $a.zip: $(stat -c %s "$z") bytes, $(zipinfo -1 "$z" | wc -l) entries"
  for j in $threads; do bench "$a" "csk t -j $j" "true" "$csk t -q -j $j $z"; done
  bench "$a" "csk t -j 2, 2 cores" "true" "taskset -c 0,1 $csk t -q -j 2 $z"
  bench "$a" "unzip -tq" "true" "unzip -tq $z"
  bench "$a" "7zz t" "true" "7zz t -bd $z"
  for j in $threads; do bench "$a" "csk x -j $j" "rm -rf o" "$csk x -q -o -j $j -d o $z"; done
  bench "$a" "csk x -j 2, 2 cores" "rm -rf o" "taskset -c 0,1 $csk x -q -o -j 2 -d o $z"
  bench "$a" "unzip -q -o" "rm -rf o" "unzip -q -o $z -d o"
  # Same files, same bytes.
  rm -rf o u && "$csk" x -q -o -d o "$z" >/dev/null 2>&1 && unzip -q -o "$z" -d u >/dev/null 2>&1 &&
    { diff -r o u >/dev/null && echo "   csk x and unzip wrote the same tree" || echo "   csk x and unzip DIFFER"; }
  for j in 1 16; do
    /usr/bin/time -f "%M" -o m.txt "$csk" t -q -j "$j" "$z" >/dev/null 2>&1 || true
    printf '   peak resident: csk t -j %-2s %6s KiB\n' "$j" "$(cat m.txt)"
    rm -rf o
    /usr/bin/time -f "%M" -o m.txt "$csk" x -q -o -j "$j" -d o "$z" >/dev/null 2>&1 || true
    printf '   peak resident: csk x -j %-2s %6s KiB\n' "$j" "$(cat m.txt)"
  done
done | tee "$out/memory.txt"
rm -rf o u

# The table: every command's median per archive, and the ratios the targets speak of.
python3 - "$out" <<'PY'
import collections, sys
out = sys.argv[1]
rows = collections.OrderedDict()
archives = []
for line in open(out + "/raw.tsv"):
    a, label, m = line.rstrip("\n").split("\t")
    if a not in archives: archives.append(a)
    rows.setdefault(label, {})[a] = float(m)
with open(out + "/results.md", "w") as f:
    f.write("| command | " + " | ".join(archives) + " |\n|---|" + "---|" * len(archives) + "\n")
    for label, v in rows.items():
        f.write("| " + label + " | " + " | ".join("%.3f s" % v[a] if a in v else "-" for a in archives) + " |\n")
    f.write("\n| ratio | " + " | ".join(archives) + " |\n|---|" + "---|" * len(archives) + "\n")
    def ratio(name, num, den):
        cells = []
        for a in archives:
            n, d = rows.get(num, {}).get(a), rows.get(den, {}).get(a)
            cells.append("%.2f" % (n / d) if n and d else "-")
        f.write("| " + name + " | " + " | ".join(cells) + " |\n")
    ratio("csk t -j 1 / csk t -j 16", "csk t -j 1", "csk t -j 16")
    ratio("csk t -j 1 / csk t -j 2 on 2 cores", "csk t -j 1", "csk t -j 2, 2 cores")
    ratio("unzip -tq / csk t -j 16", "unzip -tq", "csk t -j 16")
    ratio("7zz t / csk t -j 16", "7zz t", "csk t -j 16")
    ratio("csk x -j 1 / csk x -j 16", "csk x -j 1", "csk x -j 16")
    ratio("csk x -j 1 / csk x -j 2 on 2 cores", "csk x -j 1", "csk x -j 2, 2 cores")
    ratio("unzip -q -o / csk x -j 16", "unzip -q -o", "csk x -j 16")
with open(out + "/scaling.dat", "w") as f:
    f.write("# threads " + " ".join("t_" + a + " x_" + a for a in archives) + "  (speed-up over -j 1)\n")
    for j in (1, 2, 4, 8, 16):
        cells = []
        for a in archives:
            for c in ("t", "x"):
                base, v = rows["csk %s -j 1" % c].get(a), rows["csk %s -j %d" % (c, j)].get(a)
                cells.append("%.3f" % (base / v) if base and v else "NaN")
        f.write("%d %s\n" % (j, " ".join(cells)))
print(open(out + "/results.md").read())
PY

cols=4  # text, bin, mixed, doc
gnuplot <<GP
set terminal pngcairo size 900,560
set output "$out/scaling.png"
set title "csk t and csk x: speed-up over one thread"
set xlabel "threads"; set ylabel "speed-up"
set logscale x 2; set xrange [0.9:18]; set xtics ("1" 1, "2" 2, "4" 4, "8" 8, "16" 16); set key left top; set grid
plot for [i=0:$((cols - 1))] "$out/scaling.dat" using 1:(column(2 + 2*i)) with linespoints title "t ".word("text bin mixed doc", i+1), \
     for [i=0:$((cols - 1))] "$out/scaling.dat" using 1:(column(3 + 2*i)) with linespoints dashtype 2 title "x ".word("text bin mixed doc", i+1), \
     "$out/scaling.dat" using 1:1 with lines lc "gray" title "ideal"
GP
echo "wrote $out/results.md, $out/scaling.png, $out/memory.txt"
