#!/usr/bin/env bash
# Scaling of `csk a -6 -p` with its compression threads (-T 1, 2, 4, 8, 16, and -T 2 held to two cores with
# taskset), against `7zz a -tzip -mx=5 -mmt=16` and `zip -6 -r -q`, on the text, bin and mixed parts of the
# benchmark corpus. Each figure is the median wall time of RUNS runs; csk's peak resident memory is the
# largest of its runs (/usr/bin/time -v's "Maximum resident set size"). Prints a table per part, writes the
# figures to OUT/parallel_write.tsv and draws the speed-up over -T 1 as OUT/parallel_write.png (gnuplot).
# Every csk archive is tested with `unzip -t` on the way.
#
#   CORPUS=/work/bench-corpus CSK=build/csk RUNS=3 bash bench/parallel_write.sh
set -euo pipefail
export LC_ALL=C
if [ -z "${CORPUS:-}" ]; then
  CORPUS=/work/bench-corpus
  [ -d "$CORPUS/text" ] || CORPUS=/tmp/corpus
fi
CSK=$(realpath "${CSK:-build/csk}")
RUNS=${RUNS:-3}
PARTS=${PARTS:-"text bin mixed"}
THREADS=${THREADS:-"1 2 4 8 16"}
OUT=$(realpath -m "${OUT:-build-bench}")
mkdir -p "$OUT"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
[ -d "$CORPUS/text" ] || { echo "no corpus at $CORPUS (CORPUS=DIR bash ../shared/bench/make-corpus.sh)"; exit 1; }
for tool in 7zz zip gnuplot; do command -v $tool >/dev/null || echo "note: $tool is missing (make bench installs it)"; done

# median wall seconds and the largest peak KB of RUNS runs of a command, each into a fresh archive: "s kb"
measure() {
  local times=() kb=0
  for _ in $(seq "$RUNS"); do
    rm -f "$work/out.zip"
    # (csk ends with 1 when it skipped a file, such as one whose stored name was taken: still a run)
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1 || true
    local s k
    s=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); t = 0; for (i = 1; i <= n; i++) t = t * 60 + p[i]; print t}' "$work/time")
    k=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
    times+=("$s")
    [ "$k" -gt "$kb" ] && kb=$k
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v kb="$kb" '{a[NR] = $1} END {print a[int((NR + 1) / 2)], kb}'
}

tsv="$OUT/parallel_write.tsv"
printf 'part\tconfig\tthreads\tseconds\tbytes\tpeak_kb\n' >"$tsv"
for part in $PARTS; do
  cd "$CORPUS/$part"
  echo
  echo "## $part ($(du -sb usr | cut -f1) bytes in $(find usr -type f | wc -l) files), median of $RUNS runs"
  printf '%-26s %8s %12s %9s %9s\n' config seconds bytes speed-up peak_MB
  base=""
  row() {  # name threads seconds bytes kb
    [ -z "$base" ] && base=$3
    printf '%-26s %8.3f %12d %8.2fx %9.1f\n' "$1" "$3" "$4" "$(awk "BEGIN{print $base/$3}")" "$(awk "BEGIN{print $5/1024}")"
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$part" "$1" "$2" "$3" "$4" "$5" >>"$tsv"
  }
  for j in $THREADS; do
    read -r s kb < <(measure "$CSK" a -6 -p -T "$j" "$work/out.zip" usr)
    "$CSK" a -6 -p -T "$j" "$work/csk.zip" usr >/dev/null 2>&1 || [ $? -eq 1 ]
    unzip -tq "$work/csk.zip" >/dev/null || { echo "unzip -t failed: $part -T $j"; exit 1; }
    row "csk a -6 -T $j" "$j" "$s" "$(stat -c %s "$work/csk.zip")" "$kb"
    rm -f "$work/csk.zip"
  done
  read -r s kb < <(measure taskset -c 0,1 "$CSK" a -6 -p -T 2 "$work/out.zip" usr)
  "$CSK" a -6 -p -T 2 "$work/csk.zip" usr >/dev/null 2>&1 || [ $? -eq 1 ]
  row "csk a -6 -T 2, 2 cores" 2 "$s" "$(stat -c %s "$work/csk.zip")" "$kb"
  rm -f "$work/csk.zip"
  if command -v 7zz >/dev/null; then
    read -r s kb < <(measure 7zz a -tzip -mx=5 -mmt=16 "$work/out.zip" usr)
    7zz a -tzip -mx=5 -mmt=16 "$work/7z.zip" usr >/dev/null
    row "7zz -mx=5 -mmt=16" 16 "$s" "$(stat -c %s "$work/7z.zip")" "$kb"
    rm -f "$work/7z.zip"
  fi
  if command -v zip >/dev/null; then
    read -r s kb < <(measure zip -6 -r -q "$work/out.zip" usr)
    zip -6 -r -q "$work/zip.zip" usr
    row "zip -6" 1 "$s" "$(stat -c %s "$work/zip.zip")" "$kb"
    rm -f "$work/zip.zip"
  fi
done

if command -v gnuplot >/dev/null; then
  for part in $PARTS; do
    awk -F'\t' -v p="$part" '$1 == p && $2 ~ /^csk a -6 -T [0-9]+$/ {if (!b) b = $4; print $3, b / $4}' "$tsv" >"$work/$part.dat"
  done
  plots=""
  for part in $PARTS; do plots="$plots${plots:+, }'$work/$part.dat' using 1:2 with linespoints title '$part'"; done
  gnuplot <<EOF
set terminal png size 800,560
set output '$OUT/parallel_write.png'
set title 'csk a -6: speed-up over one thread'
set xlabel 'compression threads (-T)'
set ylabel 'speed-up'
set logscale xy 2
set xrange [0.9:18]
set yrange [0.5:18]
set xtics (1, 2, 4, 8, 16)
set ytics (0.5, 1, 2, 4, 8, 16)
set key left top
set grid
plot $plots, x with lines dashtype 2 title 'linear'
EOF
  echo; echo "plot: $OUT/parallel_write.png"
fi
echo "figures: $tsv"
