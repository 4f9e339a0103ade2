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
figures="$(mktemp)"
scratch="$(mktemp -d)"
trap 'rm -rf "$figures" "$scratch"' EXIT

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

run vm_bench_idle

echo
echo "== the real terminal: random signals, printing killed, huge windows, a 1 MB random paste"
# Beside the test suite's own print scheduler where one can be started (as root), for the figures
# of printing.
with_scheduler=()
[ "$(id -u)" -eq 0 ] && with_scheduler=(bash "$root/tests/e2e/with_cupsd.sh")
"${with_scheduler[@]}" python3 "$root/bench/terminal_robustness.py" "$build/versimacchinatore" | tee "$scratch/out"
grep '^figure|' "$scratch/out" >>"$figures" || true

if [ -n "${VM_BENCH_WEB:-}" ]; then
  echo
  echo "== browser page in headless Chromium"
  node "$root/bench/web_figures.mjs" "$(cd "$VM_BENCH_WEB" && pwd)" | tee "$scratch/out"
  grep '^figure|' "$scratch/out" >>"$figures" || true
fi

echo
echo "== figures"
awk -F'|' '{ printf "%-78s %12s %-5s %-9s %s\n", $2, $3, $4, $5, $6 }' "$figures"
