#!/usr/bin/env bash
# `csk a -N` of a real tree (default /usr/share/doc, given as an absolute path, so that the stored names are
# usr/share/doc/...; the tree is first copied, see SNAPSHOT) against `zip -N -r -q` of the same argument, one
# process at a time, best wall time of RUNS. Prints seconds, archive bytes, csk's speed relative to zip (zip
# seconds / csk seconds) and its peak resident memory; then checks that csk stored what zip stored: the same
# names with the same made-by system, Unix modes and CRCs, by Python's zipfile (names that differ from another
# only in letter case are kept once by csk and are listed). Well under a minute on /usr/share/doc.
#
#   CSK=build/csk TREE=/usr/share/doc LEVEL=6 RUNS=3 bash bench/csk_add_tree.sh
set -euo pipefail
export LC_ALL=C
CSK=$(realpath "${CSK:-build/csk}")
TREE=$(realpath "${TREE:-/usr/share/doc}")
LEVEL=${LEVEL:-6}
RUNS=${RUNS:-3}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
# Both tools read one copy of the tree, so that packages installed meanwhile cannot make them differ
# (SNAPSHOT=0 reads the tree itself).
if [ "${SNAPSHOT:-1}" = 1 ]; then
  mkdir -p "$work/snapshot$(dirname "$TREE")"
  cp -a "$TREE" "$work/snapshot$TREE"
  TREE="$work/snapshot$TREE"
fi

# best WALL SECONDS and peak KB of RUNS runs of a command that writes out.zip: "seconds kb"
best() {
  local b="" kb=0
  for _ in $(seq "$RUNS"); do
    rm -f out.zip
    /usr/bin/time -f "%e %M" -o time "$@" >/dev/null 2>&1 || true
    read -r s k < <(tail -n 1 time)  # after a line on a non-zero exit (csk: files left out)
    if [ -z "$b" ] || awk "BEGIN{exit !($s < $b)}"; then b=$s; fi
    [ "$k" -gt "$kb" ] && kb=$k
  done
  echo "$b $kb"
}

read -r cs ckb < <(best "$CSK" a -q "-$LEVEL" out.zip "$TREE"); mv out.zip csk.zip
read -r zs _ < <(best zip -q "-$LEVEL" -r out.zip "$TREE"); mv out.zip zip.zip
printf '%-22s %9s %12s %9s %9s\n' run seconds bytes vs_zip peak_KB
printf '%-22s %9s %12s %9s %9s\n' "csk a -$LEVEL" "$cs" "$(stat -c %s csk.zip)" "$(awk "BEGIN{printf \"%.2fx\", $zs/$cs}")" "$ckb"
printf '%-22s %9s %12s %9s %9s\n' "zip -$LEVEL -r" "$zs" "$(stat -c %s zip.zip)" "1.00x" "-"
unzip -tq csk.zip >/dev/null || { echo "unzip -t failed on csk's archive"; exit 1; }
python3 - <<'PY'
import zipfile
def members(path):
    return {i.filename: (i.create_system, i.external_attr >> 16, i.CRC) for i in zipfile.ZipFile(path).infolist()}
ours, theirs = members('csk.zip'), members('zip.zip')
differ = [n for n in ours if ours[n] != theirs.get(n)]
missing = [n for n in theirs if n not in ours]
folded = {n.lower() for n in ours}
print('%d members (zip: %d); %d differ; %d left out as letter-case duplicates' % (len(ours), len(theirs), len(differ), len(missing)))
for n in differ[:10]: print('  differs:', n, ours[n], theirs.get(n))
for n in missing[:10]: print('  left out:', n, '(a name equal but for case was stored)' if n.lower() in folded else '(NOT a case duplicate)')
if differ or any(n.lower() not in folded for n in missing): raise SystemExit(1)
PY
