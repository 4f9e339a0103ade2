#!/usr/bin/env bash
# The real printer against a private print scheduler: the bytes that reach the queue's device, one
# job per run, the message for every condition the scheduler can be put in, and a document stream
# that survives the scheduler dropping the idle connection.
#
#   printer_test.sh PRINT_BYTES   (the print_bytes driver built from print_bytes.cpp)
set -euo pipefail

print_bytes=${1:?usage: printer_test.sh PRINT_BYTES}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/cupsd_env.sh"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cupsd_start
work=$CUPSD_DIR/work
mkdir -p "$work"
out=$CUPSD_DIR/capture.out

# Every byte value once, and a poem's opening as the print command sends it.
for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done >"$work/all_bytes"
printf ' \r\n  \xdb ciao, mare\r\n' >"$work/poem"
# Larger than the connection's 32 KiB write buffer, so the document goes out in several blocks.
for i in $(seq 1 200); do cat "$work/all_bytes"; done >"$work/big"

# --- A queue with no default destination set --------------------------------------------------

cupsd_add_capture_queue capture
message=$("$print_bytes" "$work/poem") || true
[ "$message" = "Device unavailable" ] || fail "no default destination: got '$message'"

lpadmin -d capture

# --- Exact bytes, one job per run ----------------------------------------------------------------

jobs_before=$(cupsd_job_count)
message=$("$print_bytes" "$work/poem" "$work/all_bytes" "$work/big") || fail "print run 1: '$message'"
message=$("$print_bytes" "$work/poem") || fail "print run 2: '$message'"
cupsd_wait_idle
cat "$work/poem" "$work/all_bytes" "$work/big" "$work/poem" >"$work/expected"
cmp "$work/expected" "$out" || fail "the device did not receive exactly the bytes sent"
jobs_after=$(cupsd_job_count)
[ "$jobs_after" -eq $((jobs_before + 2)) ] ||
  fail "two runs made $((jobs_after - jobs_before)) jobs instead of two"

# A run that never prints makes no job.
message=$("$print_bytes") || fail "run without printing: '$message'"
[ "$(cupsd_job_count)" -eq "$jobs_after" ] || fail "a run without printing made a job"

# --- Failure messages ----------------------------------------------------------------------------
# Each row: name | message | options for print_bytes | setup | undo. A failing run must leave no
# job and no byte behind.

cupsd_add_capture_queue jammed media-jam-error
cupsd_add_capture_queue empty media-empty-error
# The scheduler clears offline-report when a job ends, so the off line queue reports a warning.
cupsd_add_capture_queue offline offline-warning
cupsd_add_capture_queue broken offline-error
: >"$out"

cases=(
  "no scheduler running|Device unavailable||export CUPS_SERVER=$CUPSD_DIR/absent.sock|export CUPS_SERVER=$CUPSD_SOCKET"
  "default destination unknown to the scheduler|Device unavailable||export LPDEST=nosuch|unset LPDEST"
  "default destination deleted|Device unavailable||lpadmin -p spare -E -v capture:$CUPSD_DIR/spare.out && lpadmin -d spare && lpadmin -x spare|lpadmin -d capture"
  "scheduler never answers|Device timeout|--mute-server $CUPSD_DIR/mute.sock|true|true"
  "queue stopped|Device fault||cupsdisable capture|cupsenable capture"
  "printer reports a paper jam|Device fault||lpadmin -d jammed|lpadmin -d capture"
  "printer reports media empty|Out of paper||lpadmin -d empty|lpadmin -d capture"
  "printer off line|Device timeout||lpadmin -d offline|lpadmin -d capture"
  "printer off line with an error|Device fault||lpadmin -d broken|lpadmin -d capture"
  # A queue that refuses new jobs is the spooler's write protection: "Permission denied".
  "queue rejecting jobs|Permission denied||cupsreject capture|cupsaccept capture"
  "user not allowed on the queue|Permission denied||lpadmin -p capture -u deny:$(id -un)|lpadmin -p capture -u allow:all"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name expected options setup undo <<<"$row"
  eval "$setup"
  jobs_before=$(cupsd_job_count)
  # shellcheck disable=SC2086 # the options are words
  status=0
  message=$("$print_bytes" $options "$work/poem") || status=$?
  [ "$message" = "$expected" ] || fail "$name: expected '$expected', got '$message'"
  [ "$status" -eq 1 ] || fail "$name: the driver ended with status $status"
  [ "$(cupsd_job_count)" -eq "$jobs_before" ] || fail "$name: a job was created"
  eval "$undo"
done
cupsd_wait_idle
for queue in capture jammed empty offline broken; do
  [ ! -s "$CUPSD_DIR/$queue.out" ] || fail "failed runs still printed on $queue"
done

# --- The scheduler drops the connection while the program waits between prints --------------------
# The second print must still find the first one's lines in the job.

cupsd_stop keep
CUPSD_TIMEOUT=2 cupsd_start
: >"$out"
message=$("$print_bytes" --pause 4 "$work/poem" "$work/all_bytes") || fail "idle stream: '$message'"
cupsd_wait_idle
cat "$work/poem" "$work/all_bytes" >"$work/expected"
cmp "$work/expected" "$out" || fail "after an idle pause the device did not receive every byte once"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; scheduler log tail:" >&2
  tail -n 30 "$CUPSD_DIR/log/error_log" >&2
  exit 1
fi
echo "printer tests passed"
