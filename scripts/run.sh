#!/usr/bin/env bash
# `make run`: starts the desktop program from its build folder, where CSK.INI, CSK.HLP and TARN_VEL.FON lie
# beside it. On the user's X display when one answers; otherwise on a private Xvfb server, with a
# screenshot of the main window in BUILD/screenshots/main.png, running until Ctrl+C ends both.
# The drive map is the user's CSK_DRIVES, or C: over the host root (the program's own default).
# Usage: scripts/run.sh [BUILD-FOLDER [FILE]]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
program=$build/caskell
shift || true
if [ ! -x "$program" ]; then
  echo "caskell has not been built: run make build first."
  exit 1
fi
export CSK_DRIVES=${CSK_DRIVES:-C=/}

# The program looks for CSK.INI beside itself through the drive map: a map without a drive that holds the
# build folder leaves it without its settings file.
build_on_a_drive() {
  local entry root
  local IFS=';'
  for entry in $CSK_DRIVES; do
    [[ $entry =~ ^[A-Za-z]=(/.*)$ ]] || continue
    root=${BASH_REMATCH[1]}
    [[ $root =~ ^(.*):[0-9]+$ ]] && root=${BASH_REMATCH[1]}
    [[ "$build/" == "${root%/}/"* ]] && return 0
  done
  return 1
}
if ! build_on_a_drive; then
  echo "Note: no drive of CSK_DRIVES='$CSK_DRIVES' holds $build, so the program will not find CSK.INI there;"
  echo "      add one, e.g. CSK_DRIVES='$CSK_DRIVES;P=$build'."
fi

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry > /dev/null 2>&1; then
  cd "$build"
  exec "$program" "$@"
fi

# No display: a private Xvfb server, which picks a free display number and writes it once it takes
# connections. The server and the program run in sessions of their own, so that Ctrl+C reaches only this
# script, which then ends the program and, after it, the server.
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
end_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2> /dev/null || true
  wait "$1" 2> /dev/null || true
}
cleanup() {
  trap - INT TERM EXIT
  end_process "$program_pid"
  end_process "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo; echo "Ending Caskell and its virtual display."; exit 0' INT TERM HUP

setsid Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [ "$(wc -l < "$work/display")" -ge 1 ] && break
  if ! kill -0 "$xvfb_pid" 2> /dev/null; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
  fi
  sleep 0.1
done
if [ "$(wc -l < "$work/display")" -lt 1 ]; then
  echo "Xvfb did not start within 20 seconds."
  exit 1
fi
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
export QT_QPA_PLATFORM=xcb

(cd "$build" && exec setsid "$program" "$@") &
program_pid=$!

# The main window, once it shows.
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Caskell$' 2> /dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  if ! kill -0 "$program_pid" 2> /dev/null; then
    wait "$program_pid" && code=0 || code=$?
    program_pid=""
    echo "Caskell ended (exit code $code) before its main window showed."
    exit 1
  fi
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The main window did not show within 20 seconds."
  exit 1
fi

# A window is shown before it has painted: shots are taken until two in a row are alike.
mkdir -p "$build/screenshots"
shot=$build/screenshots/main.png
previous=""
for i in $(seq 100); do
  import -silent -display "$DISPLAY" -window "$window" "ppm:$work/shot$i.ppm" 2> /dev/null || true
  if [ -n "$previous" ] && [ -s "$work/shot$i.ppm" ] && cmp -s "$previous" "$work/shot$i.ppm"; then
    break
  fi
  previous=$work/shot$i.ppm
  sleep 0.1
done
import -silent -display "$DISPLAY" -window "$window" "png:$shot.part" && mv "$shot.part" "$shot"

echo "There is no display here, so Caskell runs on the virtual display $DISPLAY (Xvfb)."
echo "A screenshot of its main window: $shot"
echo "Press Ctrl+C to end it."
wait "$program_pid" && code=0 || code=$?
program_pid=""
echo "Caskell ended (exit code $code)."
