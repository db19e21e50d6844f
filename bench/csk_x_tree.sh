#!/usr/bin/env bash
# Whole-process comparison of csk x with unzip over a real tree with folders, modes and symbolic links:
# /usr/share/doc (or the folder given) zipped once by `zip -r -y -q -6`, then extracted by both into fresh
# folders, best of three runs each (wall time and peak resident memory). Afterwards the two trees are
# compared: contents, modes of files and folders, and link targets; links whose targets leave the tree are
# files in csk's tree and links in unzip's, and are listed apart.
#
#   bash bench/csk_x_tree.sh [BUILD_DIR] [TREE]     # defaults: build, /usr/share/doc
set -euo pipefail
build=${1:-build}
tree=${2:-/usr/share/doc}
csk=$(realpath "$build/csk")
work=$(mktemp -d); trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

(cd "$(dirname "$tree")" && zip -r -y -q -6 "$work/tree.zip" "$(basename "$tree")")
echo "archive: $(stat -c %s tree.zip) bytes, $(unzip -Z1 tree.zip | wc -l) members, from $tree"

best() {  # label command...: best wall time of three runs into a fresh folder out, and its peak memory
  local label=$1; shift
  local best_s="" best_kb=""
  for _ in 1 2 3; do
    chmod -R u+rwx out 2>/dev/null || true
    rm -rf out
    /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>&1 || true
    read -r secs kb <time.txt
    if [ -z "$best_s" ] || awk "BEGIN{exit !($secs < $best_s)}"; then best_s=$secs; best_kb=$kb; fi
  done
  printf '%-16s %6s s %8s KiB peak\n' "$label" "$best_s" "$best_kb"
  echo "$best_s" >"$label.s"
}

best "unzip -q" unzip -q tree.zip -d out
mv out unzip-out
best "csk x -q" "$csk" x tree.zip -d out -q
mv out csk-out
awk -v u="$(cat 'unzip -q.s')" -v c="$(cat 'csk x -q.s')" \
  'BEGIN { if (c > 0) printf "csk x is %.2f times the speed of unzip -q\n", u / c }'

# The trees: one line per entry, with kind, mode and content digest or link target.
describe() {
  (cd "$1" && find . -printf '%y\t%m\t%p\t%l\n' | sort | while IFS=$'\t' read -r kind mode path target; do
    case $kind in
      f) echo "f $mode $path $(md5sum <"$path" | cut -c1-32)" ;;
      l) echo "l - $path $target" ;;
      *) echo "$kind $mode $path" ;;
    esac
  done)
}
describe unzip-out >unzip.txt
describe csk-out >csk.txt
if diff -q unzip.txt csk.txt >/dev/null; then
  echo "trees: identical ($(wc -l <csk.txt) entries)"
else
  echo "trees differ in $(diff unzip.txt csk.txt | grep -c '^[<>]') lines (< unzip, > csk):"
  diff unzip.txt csk.txt | grep '^[<>]' | head -20
fi
