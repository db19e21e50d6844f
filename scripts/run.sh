#!/usr/bin/env bash
# `make run`: starts the desktop program when it is built; until then, a short demonstration of the
# command-line tool over the engine.
set -euo pipefail
build=${1:-build}
if [ -x "$build/caskell" ]; then
  exec "$build/caskell"
fi
if [ ! -x "$build/csk" ]; then
  echo "Nothing to run yet: the command-line tool has not been built."
  exit 0
fi
csk="$(cd "$build" && pwd)/csk"
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
cd "$demo"
printf 'Caskell demonstration in %s\n\n' "$demo"
"$csk" --help | head -n 20
