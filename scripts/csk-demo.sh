#!/usr/bin/env bash
# A short demonstration of the ZIP engine through the command-line tool `csk`: zips a few files, lists,
# tests and extracts them, deletes a member, and reads an imploded archive of 1991 when the shared test
# data is there. Usage: scripts/csk-demo.sh [BUILD-FOLDER]   (after `make build`)
set -euo pipefail
build=${1:-build}
if [ ! -x "$build/csk" ]; then
  echo "The command-line tool has not been built: run make build first."
  exit 1
fi
csk="$(cd "$build" && pwd)/csk"
root=$(cd "$(dirname "$0")/.." && pwd)
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
cd "$demo"
step() { printf '\n$ %s\n' "$*"; "$@"; }

echo "Caskell's ZIP engine at work through csk."
echo "Working in $demo"
mkdir docs
for i in 1 2 3; do seq 1 $((i * 2000)) | sed "s/^/line of sample text number /" > "docs/notes$i.txt"; done
head -c 20000 /dev/urandom > docs/random.bin
legacy=$root/../shared/testdata/legacy

step "$csk" a -9 -p demo.zip docs
step "$csk" l demo.zip
step "$csk" t demo.zip
step "$csk" x demo.zip -d out
step ls -l out
step "$csk" d demo.zip RANDOM.BIN
step "$csk" l demo.zip
if [ -f "$legacy/d2-pkz110-implode.zip" ]; then
  step "$csk" l "$legacy/d2-pkz110-implode.zip"
  step "$csk" t "$legacy/d2-pkz110-implode.zip"
fi
printf '\nMore: %s --help\n' "$csk"
