#!/usr/bin/env bash
# Implode and shrink beside deflate, whole process: `csk a` with each method on the corpus parts (time,
# archive size, peak memory), then `csk t` against `unzip -tq` on the archives they make (unzip decodes
# both old methods). One run, side by side.
#
#   CORPUS=/tmp/corpus bash bench/old_methods.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
csk=$(realpath "$build/csk")
corpus=${CORPUS:-/tmp/corpus}
[ -d "$corpus/text" ] || { echo "no corpus at $corpus (CORPUS=DIR bash ../shared/bench/make-corpus.sh)"; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# seconds and peak KiB of one command
measure() { /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1; }

printf '| part | method | csk a s | archive bytes | peak MiB | csk t s | unzip -tq s |\n'
printf '|---|---|---|---|---|---|---|\n'
for part in text bin mixed; do
  for method in implode shrink "deflate -1" "deflate -6" "deflate -9"; do
    zip="$work/$part-${method// /}.zip"
    read -r secs kib < <(cd "$corpus/$part" && measure "$csk" a -p -m $method "$zip" .)
    read -r tsecs _ < <(measure "$csk" t "$zip")
    read -r usecs _ < <(measure unzip -tq "$zip")
    unzip -tqq "$zip" >/dev/null || echo "unzip -t FAILED on $zip" >&2
    printf '| %s | %s | %s | %s | %.1f | %s | %s |\n' "$part" "$method" "$secs" "$(stat -c %s "$zip")" \
      "$(echo "$kib / 1024" | bc -l)" "$tsecs" "$usecs"
    rm -f "$zip"
  done
done
