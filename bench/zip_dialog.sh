#!/usr/bin/env bash
# The zip dialog against `csk a`: the mixed part of the benchmark corpus zipped with the same files, method
# and level (paths stored), once through the dialog driven offscreen (bench_zip_dialog, built with
# CSK_BENCH) and once by csk, RUNS times each, alternating. Prints the best and the median wall seconds of
# each whole process, the dialog's own seconds from Go to the end of its run, and the dialog's cost over
# csk in per cent; both archives are checked with `unzip -t` and must hold the same member names.
#
#   CORPUS=/tmp/corpus BUILD=build-bench RUNS=5 METHOD=deflate LEVEL=9 bash bench/zip_dialog.sh
set -euo pipefail
export LC_ALL=C
CORPUS=${CORPUS:-/tmp/corpus}
BUILD=${BUILD:-build-bench}
RUNS=${RUNS:-5}
METHOD=${METHOD:-deflate}
LEVEL=${LEVEL:-9}
CSK=$(realpath "$BUILD/csk")
DIALOG=$(realpath "$BUILD/bench/bench_zip_dialog")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# The corpus is drive M: of both, so that its paths fit DOS paths of 79 characters.
export CSK_DRIVES="C=/;M=$(realpath "$CORPUS/mixed")"
[ -d "$CORPUS/mixed" ] || { echo "no corpus at $CORPUS (run ../shared/bench/make-corpus.sh)"; exit 1; }
case $METHOD in deflate) radio=1 ;; implode) radio=2 ;; shrink) radio=3 ;; store) radio=4 ;; *) exit 2 ;; esac
find "$CORPUS/mixed" -type f | sort >"$work/list"
files=$(wc -l <"$work/list")
bytes=$(xargs -d '\n' stat -c %s <"$work/list" | awk '{s += $1} END {print s}')

now() { date +%s.%N; }
: >"$work/csk.s"; : >"$work/dialog.s"; : >"$work/inside.s"
for _ in $(seq "$RUNS"); do
  rm -f "$work/CSK.ZIP" "$work/DIALOG.ZIP"
  t0=$(now); "$CSK" a "$work/CSK.ZIP" -m "$METHOD" "-$LEVEL" -p "@$work/list" >/dev/null; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", b - a}' >>"$work/csk.s"
  t0=$(now); QT_QPA_PLATFORM=offscreen "$DIALOG" "$work/list" "$work/DIALOG.ZIP" "$radio" "$LEVEL" >"$work/out" 2>/dev/null
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f\n", b - a}' >>"$work/dialog.s"
  head -1 "$work/out" >>"$work/inside.s"
done
unzip -tq "$work/CSK.ZIP" >/dev/null && unzip -tq "$work/DIALOG.ZIP" >/dev/null
cmp <(unzip -Z1 "$work/CSK.ZIP" | sort) <(unzip -Z1 "$work/DIALOG.ZIP" | sort) >/dev/null ||
  { echo "the two archives hold different members"; exit 1; }

stats() { sort -g "$1" | awk '{v[NR] = $1} END {printf "%.3f %.3f\n", v[1], v[int((NR + 1) / 2)]}'; }
read -r cb cm < <(stats "$work/csk.s")
read -r db dm < <(stats "$work/dialog.s")
read -r ib im < <(stats "$work/inside.s")
echo "mixed part: $files files, $bytes bytes; $METHOD level $LEVEL, paths stored; $RUNS runs each"
echo "archive bytes: csk $(stat -c %s "$work/CSK.ZIP"), dialog $(stat -c %s "$work/DIALOG.ZIP")"
printf '%-28s %8s %8s\n' "" best median
printf '%-28s %8s %8s\n' "csk a (process)" "$cb" "$cm"
printf '%-28s %8s %8s\n' "zip dialog (process)" "$db" "$dm"
printf '%-28s %8s %8s\n' "zip dialog (Go to the end)" "$ib" "$im"
awk -v c="$cb" -v d="$db" -v i="$ib" 'BEGIN {
  printf "dialog over csk, best of each: process %+.1f%%, Go to the end %+.1f%%\n", 100 * (d - c) / c, 100 * (i - c) / c }'
