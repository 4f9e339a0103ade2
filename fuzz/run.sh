#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each of them for a bounded time,
# all four at once, starting from the seed corpus in fuzz/corpus/<target>. Prints the executions
# of each target and any crash; exits non-zero when a target crashed, hung, leaked or failed.
#
#   bash fuzz/run.sh [--seeded] [seconds]      seconds per target, default 60
#
# First every target runs the inputs kept in fuzz/regressions/<target>/ (inputs that once found a
# fault) and fuzz/slow/ (for the whole-run target); a failure there stops the script before any
# fuzzing. --seeded (what .ci/run does) gives each target a fixed seed, so that a failure in CI
# comes again on the next run; without it every run draws a new seed and explores further.
#
# The longer run, before a release or after a change to the item reader, the console or the
# composer (an hour per target; the corpus it grows stays in build/fuzz/corpus):
#
#   bash fuzz/run.sh 3600
#
# A crash leaves its input in build/fuzz/artifacts/<target>/; replay it with
#   build/fuzz/fuzz/<target> build/fuzz/artifacts/<target>/crash-...
# and, for fuzz_replay_run, VM_FUZZ_SHOW=1 in front prints the run's final screen.
#
# fuzz/slow/ holds whole-run inputs whose rhyme sets are possible but so unlikely that composing
# once took minutes or more; the composer now gives up after 10,000 attempts ("Too few rhymes"),
# and each runs in well under a second.
set -euo pipefail
cd "$(dirname "$0")/.."

seeded=0
if [ "${1:-}" = "--seeded" ]; then
  seeded=1
  shift
fi
seconds=${1:-60}
if [ $# -gt 1 ] || ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: fuzz/run.sh [--seeded] [seconds]" >&2
  exit 2
fi

scripts/install-deps.sh
# Absolute paths: the whole-run target works in a scratch folder of its own.
root=$PWD
build=$root/build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVM_FUZZ=ON -DVM_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
targets=(fuzz_item_reader fuzz_console fuzz_replay_run fuzz_key_decoder)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

# A run longer than this for one input is a hang: the whole-run target's longest honest inputs
# take well under a second.
timeout_seconds=25
declare -A extra=([fuzz_console]="-max_len=512" [fuzz_replay_run]="-max_len=2048" [fuzz_key_decoder]="-max_len=4200")
declare -A seed=([fuzz_item_reader]=1101 [fuzz_console]=1102 [fuzz_replay_run]=1103 [fuzz_key_decoder]=1104)

# The kept inputs, each run once: a fault found before stays mended.
for t in "${targets[@]}"; do
  kept=()
  for f in "$root/fuzz/regressions/$t"/* ; do [ -f "$f" ] && kept+=("$f"); done
  if [ "$t" = fuzz_replay_run ]; then
    for f in "$root/fuzz/slow"/*; do [ -f "$f" ] && kept+=("$f"); done
  fi
  [ ${#kept[@]} -eq 0 ] && continue
  if ! "$build/fuzz/$t" -timeout="$timeout_seconds" "${kept[@]}" >"$build/$t.kept.log" 2>&1; then
    echo "$t FAILED on a kept input; its log, $build/$t.kept.log, ends:" >&2
    tail -n 40 "$build/$t.kept.log" >&2
    exit 1
  fi
  printf '%-18s %10s kept inputs passed\n' "$t" "${#kept[@]}"
done

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  seed_option=()
  [ "$seeded" -eq 1 ] && seed_option=(-seed="${seed[$t]}")
  # shellcheck disable=SC2086
  "$build/fuzz/$t" "${seed_option[@]}" -max_total_time="$seconds" -timeout="$timeout_seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" ${extra[$t]:-} \
    "$build/corpus/$t" "$root/fuzz/corpus/$t" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log" | tail -n 1)
  printf '%-18s %10s executions in %ss\n' "$t" "${runs:-?}" "$seconds"
  if [ "$rc" -ne 0 ]; then
    status=1
    echo "$t FAILED (exit $rc); its log, $build/$t.log, ends:" >&2
    grep -v '^"' "$build/$t.log" | tail -n 40 >&2
    ls "$build/artifacts/$t" >&2
  fi
done
exit $status
