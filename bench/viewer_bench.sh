#!/usr/bin/env bash
# The text viewer on a 200 MB file of 3 million lines, against less and a plain text edit widget: time to
# the first screen, End, Find over every line, and peak memory. Usage:
#   bash bench/viewer_bench.sh build-bench/bench/viewer_open [FILE]
# Without FILE a 200 MB file of 3 million lines of varied length is made in a temporary folder.
set -euo pipefail
tool=${1:?path of viewer_open}
file=${2:-}
scratch=$(mktemp -d)
trap 'tmux kill-session -t csk_less_bench 2>/dev/null || true; rm -rf "$scratch"' EXIT
if [ -z "$file" ]; then
  file=$scratch/big.txt
  python3 - "$file" <<'PY'
import sys, random
random.seed(7)
words = "alpha beta gamma delta archive member deflate stored shrink implode offset line viewer".split()
with open(sys.argv[1], "w", newline="\r\n") as out:
    for n in range(3_000_000):
        k = random.randint(5, 14)
        out.write("%07d " % n + " ".join(random.choice(words) for _ in range(k)) + "\n")
PY
fi
printf 'file: %s, %s bytes, %s lines\n' "$file" "$(stat -c %s "$file")" "$(wc -l < "$file")"

echo "== viewer"
CSK_DRIVES="C=/" "$tool" viewer "$file"
echo "== plain text edit"
timeout 600 "$tool" plain "$file" || echo "plain text edit: did not finish in 600 s"

echo "== less (first screen in a 120x40 tmux pane, then G to the end)"
start=$(date +%s%N)
tmux new-session -d -s csk_less_bench -x 120 -y 40 "less -n '$file'"
until tmux capture-pane -p -t csk_less_bench | grep -q '^0000000 '; do sleep 0.01; done
echo "first_paint_ms $(( ($(date +%s%N) - start) / 1000000 ))"
pid=$(tmux list-panes -t csk_less_bench -F '#{pane_pid}')
start=$(date +%s%N)
tmux send-keys -t csk_less_bench G
until tmux capture-pane -p -t csk_less_bench | grep -q '^2999999 '; do sleep 0.01; done
echo "end_key_ms $(( ($(date +%s%N) - start) / 1000000 ))"
echo "peak_mb $(( $(awk '/VmHWM/ {print $2}' /proc/$pid/status) / 1024 ))"
tmux kill-session -t csk_less_bench
