#!/usr/bin/env bash
# Runs the whole test suite of a build folder.
#
#   scripts/run-tests.sh BUILD_DIR JOBS
#
# The end-to-end tests (label e2e) read a real terminal in real time, and a machine under heavy
# load can still outrun their waits: one of them that fails is run once more, and named as
# retried whatever the second run gives. Every other test counts at its first run, so that an
# intermittent fault in deterministic code is never hidden by a second chance.
set -uo pipefail

build=${1:?usage: scripts/run-tests.sh BUILD_DIR JOBS}
jobs=${2:?usage: scripts/run-tests.sh BUILD_DIR JOBS}
flags=(--test-dir "$build" --output-on-failure -j "$jobs")

ctest "${flags[@]}"
status=$?
[ "$status" -eq 0 ] && exit 0

failed_log=$build/Testing/Temporary/LastTestsFailed.log
# No list of failed tests: ctest itself could not run the suite.
[ -f "$failed_log" ] || exit "$status"
# The names in the list of failed tests that ctest left, one "NUMBER:NAME" line each.
failed_names() { sed 's/^[0-9]*://' "$failed_log"; }

# ctest -N lists the e2e tests as "  Test #NUMBER: NAME".
mapfile -t failed < <(failed_names)
mapfile -t e2e < <(ctest --test-dir "$build" -N -L e2e | sed -n 's/^ *Test *#[0-9]*: *//p')
retry=()
others=()
for name in "${failed[@]}"; do
  if printf '%s\n' "${e2e[@]}" | grep -qxF -- "$name"; then
    retry+=("$name")
  else
    others+=("$name")
  fi
done

status=0
if [ ${#retry[@]} -gt 0 ]; then
  echo
  echo "Retrying the end-to-end tests that failed: ${retry[*]}"
  pattern="^($(IFS='|'; echo "${retry[*]}"))\$"
  again=()
  ctest "${flags[@]}" -R "$pattern" || mapfile -t again < <(failed_names)
  passed=()
  for name in "${retry[@]}"; do
    printf '%s\n' "${again[@]}" | grep -qxF -- "$name" || passed+=("$name")
  done
  [ ${#passed[@]} -gt 0 ] && echo "RETRIED, passed on the second run: ${passed[*]}"
  if [ ${#again[@]} -gt 0 ]; then
    echo "RETRIED, failed again: ${again[*]}"
    status=1
  fi
fi
if [ ${#others[@]} -gt 0 ]; then
  echo
  echo "FAILED at the first run (not retried): ${others[*]}"
  status=1
fi
exit "$status"
