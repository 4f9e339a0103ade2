#!/usr/bin/env bash
# Runs every benchmark and prints each figure beside its target.
# Usage: bench/run.sh BUILD_DIR   (the build made with -DVM_BENCH=ON, in release mode)
# It runs in the folder whose DATI/ holds the vocabulary: the project's root, or VM_BENCH_DATA.
# With VM_BENCH_WEB set to the browser page's folder (make web builds it), the page's figures in
# headless Chromium too.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)"
data="$(cd "${VM_BENCH_DATA:-$root}" && pwd)"
bin="$build/bench"
program="$build/versimacchinatore"
figures="$(mktemp)"
scratch="$(mktemp -d)"
socket="vmbench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$figures" "$scratch"' EXIT

for f in Frasi Parole Parole2; do
  if [ ! -f "$data/DATI/$f" ]; then
    echo "bench: $data/DATI/$f is missing (set VM_BENCH_DATA to a folder with DATI/)" >&2
    exit 1
  fi
done
cd "$data"

# figure LABEL VALUE UNIT LIMIT: one line of the summary, as the benchmark programs print them.
figure() {
  local verdict=- target=-
  if [ "$4" != - ]; then
    target="<= $4"
    verdict=$(awk -v v="$2" -v l="$4" 'BEGIN { print (v <= l) ? "met" : "MISSED" }')
  fi
  echo "figure|$1|$2|$3|$target|$verdict" | tee -a "$figures"
}

# Runs a benchmark program, shows its output and keeps its figures.
run() {
  echo
  echo "== $1"
  "$bin/$1" --benchmark_counters_tabular=true | tee "$scratch/out"
  grep '^figure|' "$scratch/out" >>"$figures" || true
}

run vm_bench_compose
run vm_bench_attempts

echo
echo "== instructions per poem (valgrind --tool=callgrind, seeds 0 to 199 and 0 to 1199)"
instructions() {  # POEMS MODE: instructions of the whole batch program
  valgrind --tool=callgrind --callgrind-out-file="$scratch/cg.out" \
    "$bin/vm_compose_batch" "$1" "$2" >/dev/null 2>&1
  awk '/^summary:/ { print $2 }' "$scratch/cg.out"
}
for mode in off on; do
  small=$(instructions 200 "$mode")
  large=$(instructions 1200 "$mode")
  figure "instructions per poem, callgrind (professional $mode)" \
    "$(( (large - small) / 1000 ))" instr -
done

run vm_bench_terminal
run vm_bench_startup

echo
echo "== idle cost of the real program in tmux at 80x25"
ticks=$(getconf CLK_TCK)
# Processor time of the process so far: user + system from /proc/PID/stat, in seconds, and
# the scheduler's own count in nanoseconds from /proc/PID/schedstat, as a finer check.
cpu_seconds() { awk -v t="$ticks" '{ sub(/^.*\) /, ""); print ($12 + $13) / t }' "/proc/$1/stat"; }
cpu_nanoseconds() { awk '{ print $1 }' "/proc/$1/schedstat"; }
now() { date +%s.%N; }
# measure PID SECONDS LABEL LIMIT_PERCENT
measure() {
  local c0 n0 t0 c1 n1 t1
  c0=$(cpu_seconds "$1"); n0=$(cpu_nanoseconds "$1"); t0=$(now)
  sleep "$2"
  c1=$(cpu_seconds "$1"); n1=$(cpu_nanoseconds "$1"); t1=$(now)
  figure "idle cost: $3, /proc stat utime+stime over wall time" \
    "$(awk -v c="$c0" -v d="$c1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", 100 * (d - c) / (e - s) }')" \
    "%" "$4"
  figure "idle cost: $3, /proc schedstat run time over wall time" \
    "$(awk -v c="$n0" -v d="$n1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", 100 * (d - c) / 1e9 / (e - s) }')" \
    "%" "$4"
}
# The command in separate words: tmux runs it directly, no shell reads the paths.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s idle -c "$data" \
  env LANG=C.UTF-8 "$program"
sleep 0.3
pid=$(tmux -L "$socket" list-panes -t idle -F '#{pane_pid}')
measure "$pid" 4 "title countdown for 4 s" 2
for _ in $(seq 100); do
  tmux -L "$socket" capture-pane -p -t idle | grep -q "Nuova Poesia" && break
  sleep 0.1
done
tmux -L "$socket" capture-pane -p -t idle | grep -q "Nuova Poesia" ||
  { echo "bench: the menu never appeared in tmux" >&2; exit 1; }
sleep 0.5
measure "$pid" 10 "poem and rotating menu for 10 s" 1
tmux -L "$socket" send-keys -t idle 2
sleep 0.5

if [ -n "${VM_BENCH_WEB:-}" ]; then
  echo
  echo "== browser page in headless Chromium"
  node "$root/bench/web_figures.mjs" "$(cd "$VM_BENCH_WEB" && pwd)" | tee "$scratch/out"
  grep '^figure|' "$scratch/out" >>"$figures" || true
fi

echo
echo "== figures"
awk -F'|' '{ printf "%-78s %12s %-5s %-9s %s\n", $2, $3, $4, $5, $6 }' "$figures"
