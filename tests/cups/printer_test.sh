#!/usr/bin/env bash
# The real printer against a private print scheduler: the bytes that reach the queue's device, one
# job per run, the message for every condition the scheduler can be put in, and a document stream
# that survives the scheduler dropping the idle connection. With the program itself, also that
# libcups is loaded only by the first byte printed: a run in the menu has not mapped it, and key S
# then loads it and prints.
#
#   printer_test.sh PRINT_BYTES [PROGRAM]   (the print_bytes driver built from print_bytes.cpp)
set -euo pipefail

print_bytes=${1:?usage: printer_test.sh PRINT_BYTES [PROGRAM]}
program=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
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

# --- libcups loaded by the first byte ------------------------------------------------------------

# A library of that name without the printer's functions (here the compression library under the
# name libcups.so.2) is not used: the printer is unavailable and no job is made.
# awk reads to the end: ldconfig must not die of a closed pipe under pipefail.
zlib=$(ldconfig -p | awk '$1 == "libz.so.1" && zlib == "" { zlib = $NF } END { print zlib }')
if [ -n "$zlib" ]; then
  mkdir -p "$work/notcups"
  cp "$zlib" "$work/notcups/libcups.so.2"
  status=0
  message=$(LD_LIBRARY_PATH=$work/notcups "$print_bytes" "$work/poem") || status=$?
  [ "$message" = "Device unavailable" ] && [ "$status" -eq 1 ] ||
    fail "a libcups.so.2 without the printer's functions: got '$message', status $status"
  [ "$(cupsd_job_count)" -eq "$jobs_after" ] || fail "a libcups.so.2 without its functions made a job"
else
  fail "ldconfig lists no libz.so.1 to stand in for a foreign libcups.so.2"
fi

# The real program in a private tmux server at 80 x 25, on the shipped vocabulary: in the menu,
# before any print, no libcups in its memory map; key S maps it and prints the poem in one job.
if [ -n "$program" ]; then
  socket=vm-printer-test-$$
  trap 'tmux -L "$socket" kill-server 2>/dev/null || true; cupsd_stop' EXIT
  # screen_has TEXT SECONDS: the pane shows TEXT within that time.
  screen_has() {
    local i
    for i in $(seq 1 $(($2 * 10))); do
      tmux -L "$socket" capture-pane -p -t lazy 2>/dev/null | grep -qF -- "$1" && return 0
      sleep 0.1
    done
    return 1
  }
  mapped() { grep -q '/libcups\.so' "/proc/$1/maps"; }
  # The menu's item on row 1, from column 29.
  menu_row() { tmux -L "$socket" capture-pane -p -t lazy | sed -n 1p | cut -c29-78; }
  : >"$out"
  jobs_before=$(cupsd_job_count)
  # The command in separate words: tmux runs it directly, no shell reads the paths.
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s lazy -c "$root" \
    env LANG=C.UTF-8 CUPS_SERVER="$CUPS_SERVER" CUPS_SERVERROOT="$CUPS_SERVERROOT" HOME="$HOME" \
    "$program"
  pid=$(tmux -L "$socket" list-panes -t lazy -F '#{pane_pid}')
  if ! screen_has "scada il tempo" 10; then
    fail "the program's title screen never appeared"
  else
    tmux -L "$socket" send-keys -t lazy " "
    if ! screen_has "Nuova Poesia" 20; then
      fail "the program's menu never appeared"
    else
      # The poem starts on row 3, under the menu row and a blank one, possibly after a stanza gap.
      first_line=$(tmux -L "$socket" capture-pane -p -t lazy | sed -n '3,$p' |
        sed 's/^ *//; s/ *$//' | grep -m1 . || true)
      ! mapped "$pid" || fail "libcups is mapped in the menu of a run that has not printed"
      item=$(menu_row)
      tmux -L "$socket" send-keys -t lazy S
      for _ in $(seq 1 100); do
        [ "$(cupsd_job_count)" -gt "$jobs_before" ] && break
        sleep 0.1
      done
      mapped "$pid" || fail "key S printed without libcups mapped"
      # The print command is over, without a report, once the menu turns on: the print keeps the
      # menu's position, so that a second item after the one before S comes only after it (the
      # first may come within the print, when S was taken at a turn).
      turns=0
      for _ in $(seq 1 100); do
        now=$(menu_row)
        [ "$now" != "$item" ] && { turns=$((turns + 1)); item=$now; }
        [ "$turns" -eq 2 ] && break
        sleep 0.05
      done
      [ "$turns" -eq 2 ] ||
        fail "the menu did not turn on after key S: $(tmux -L "$socket" capture-pane -p -t lazy | sed -n 1,3p)"
      tmux -L "$socket" send-keys -t lazy 2
      for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && fail "the program did not end after key 2"
      cupsd_wait_idle
      [ "$(cupsd_job_count)" -eq $((jobs_before + 1)) ] ||
        fail "key S made $(($(cupsd_job_count) - jobs_before)) jobs instead of one"
      [ -n "$first_line" ] && grep -qF -- "$first_line" "$out" ||
        fail "the printed job lacks the poem's first line '$first_line'"
    fi
  fi
  tmux -L "$socket" kill-server 2>/dev/null || true
  trap cupsd_stop EXIT
fi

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

# --- The run's job lost or cancelled between two prints -------------------------------------------
# Each row: name | what print_bytes prints | the files it sends | the command between the sends |
# the bytes the capture queue must hold. A job that the scheduler loses is made again with every
# line it held, once; a job cancelled on purpose stays cancelled, and the next send starts anew.
# The sends are half a second apart, as two print commands are: the printer asks the scheduler
# about the job before a send that comes after a pause.

printf ' \r\n  PRIMA COPIA\r\n' >"$work/a"
printf ' \r\n  SECONDA COPIA\r\n' >"$work/b"
printf ' \r\n  TERZA COPIA\r\n' >"$work/c"
# The commands run in a shell of their own, which finds the scheduler by these values.
helpers="source $here/cupsd_env.sh; CUPSD_DIR=$CUPSD_DIR; CUPSD_SOCKET=$CUPSD_SOCKET; PATH=\$PATH:/usr/sbin"
readd="lpadmin -p capture -E -v capture:$out && lpadmin -d capture"
lost_cases=(
  "scheduler killed and started again|taken taken|a b|cupsd_crash_restart|a b"
  "scheduler shut down and started again|taken taken|a b|cupsd_graceful_restart|a b"
  "queue deleted and added again|taken taken|a b|lpadmin -x capture && $readd|a b"
  "queue deleted for good|taken Device unavailable finished: Device unavailable not printed: 2|a b|lpadmin -x capture|"
  "job cancelled|taken Job cancelled taken|a b c|cancel -a capture|c"
)
for row in "${lost_cases[@]}"; do
  IFS='|' read -r name expected files between kept <<<"$row"
  : >"$out"
  args=()
  for f in $files; do args+=("$work/$f"); done
  message=$("$print_bytes" --pause 0.5 --between "bash -c '$helpers; $between'" "${args[@]}" | tr '\n' ' ') || true
  [ "$message" = "$expected " ] || fail "$name: printed '$message', expected '$expected'"
  # The queue back as it was for the next case, its jobs done.
  lpstat -v capture >/dev/null 2>&1 || eval "$readd"
  cupsd_wait_idle
  : >"$work/expected"
  for f in $kept; do cat "$work/$f" >>"$work/expected"; done
  cmp -s "$work/expected" "$out" || fail "$name: the device holds '$(cat -v "$out")', expected '$(cat -v "$work/expected")'"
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
