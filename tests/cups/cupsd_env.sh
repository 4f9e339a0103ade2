# A private print scheduler for the tests, to be sourced by a bash test script.
#
#   source tests/cups/cupsd_env.sh
#   cupsd_start                     # scheduler on a Unix socket in a temp folder; exports CUPS_SERVER
#   cupsd_add_capture_queue capture # raw queue whose jobs are appended to $CUPSD_DIR/capture.out
#   cupsd_add_pdf_queue pdf         # queue of the PDF printer driver, writing into $CUPSD_DIR/pdf
#   lpadmin -d capture              # make it the default destination
#   ... print ...
#   cupsd_wait_idle [QUEUE]         # every job (of the queue) has reached the backend
#   cupsd_stop                      # also done by the EXIT trap that cupsd_start sets
#
# To restart it with other settings and the same queues: cupsd_stop keep; CUPSD_TIMEOUT=2 cupsd_start
# From another shell (a test's own commands): cupsd_crash_restart kills it as a crash would and
# starts it again, cupsd_graceful_restart stops it as a shutdown does and starts it again.
#
# The scheduler never touches the system's one: its configuration, spool, cache, state, logs and
# program folder are all in $CUPSD_DIR, and it listens on no network port. Clients are pointed at
# it through CUPS_SERVER, and HOME and CUPS_SERVERROOT move their option files there too, so a
# default destination chosen on this machine cannot leak into a test.
#
# Variables read by cupsd_start: CUPSD_TIMEOUT, the seconds after which the scheduler drops an idle
# client (its default is 15 minutes).

CUPSD_SYSTEM_BIN=/usr/lib/cups

cupsd_fail() {
  echo "cupsd_env: $*" >&2
  [ -n "${CUPSD_DIR:-}" ] && [ -f "$CUPSD_DIR/log/error_log" ] && tail -n 40 "$CUPSD_DIR/log/error_log" >&2
  exit 1
}

cupsd_require() {
  local tool
  for tool in cupsd lpadmin lpstat cupsenable cupsdisable cupsaccept cupsreject; do
    command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin:/sbin" command -v "$tool" >/dev/null ||
      cupsd_fail "$tool is missing: install the cups package (scripts/install-deps.sh does)"
  done
  PATH="$PATH:/usr/sbin:/sbin"
  [ -d "$CUPSD_SYSTEM_BIN/filter" ] || cupsd_fail "$CUPSD_SYSTEM_BIN is missing: install the cups package"
  # The scheduler runs backends as root or as its own user, and checks that every program it
  # starts belongs to root.
  if [ "$(id -u)" -ne 0 ]; then
    echo "cupsd_env: the printer tests start a scheduler and need root: skipped" >&2
    exit 77
  fi
}

# Creates the folder tree, the backend and the configuration (once per test script).
cupsd_prepare() {
  CUPSD_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vm-cupsd.XXXXXX")
  chmod 0755 "$CUPSD_DIR"
  mkdir -p "$CUPSD_DIR"/{conf,spool,spool/tmp,cache,state,log,home,bin/backend}
  chmod 0710 "$CUPSD_DIR/spool"
  chmod 1770 "$CUPSD_DIR/spool/tmp"

  # The scheduler's program folder: the system's filters and helpers, plus the tests' backend.
  local entry
  for entry in "$CUPSD_SYSTEM_BIN"/*; do
    [ "$(basename "$entry")" = backend ] || ln -s "$entry" "$CUPSD_DIR/bin/"
  done
  # Appends each job's bytes to the path after "capture:" in DEVICE_URI. A backend called without
  # arguments lists the devices it finds; otherwise the document is its sixth argument or, when
  # there are only five, standard input.
  cat >"$CUPSD_DIR/bin/backend/capture" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "Test capture"'
  exit 0
fi
out=${DEVICE_URI#capture:}
case $out in
  *\?state=*) echo "STATE: +${out#*\?state=}" >&2; out=${out%%\?*} ;;
esac
case $out in /*) ;; *) echo "ERROR: capture needs an absolute path" >&2; exit 1 ;; esac
if [ $# -ge 6 ]; then
  cat -- "$6" >>"$out" || exit 1
else
  cat >>"$out" || exit 1
fi
exit 0
EOF
  # Mode 0700: the scheduler runs it as root, so it can write in this root-owned folder.
  chmod 0700 "$CUPSD_DIR/bin/backend/capture"

  CUPSD_SOCKET="$CUPSD_DIR/cups.sock"
  cat >"$CUPSD_DIR/conf/cups-files.conf" <<EOF
ServerRoot $CUPSD_DIR/conf
ServerBin $CUPSD_DIR/bin
RequestRoot $CUPSD_DIR/spool
TempDir $CUPSD_DIR/spool/tmp
CacheDir $CUPSD_DIR/cache
StateDir $CUPSD_DIR/state
AccessLog $CUPSD_DIR/log/access_log
ErrorLog $CUPSD_DIR/log/error_log
PageLog $CUPSD_DIR/log/page_log
Printcap $CUPSD_DIR/state/printcap
SystemGroup root
FileDevice No
EOF
}

cupsd_write_conf() {
  cat >"$CUPSD_DIR/conf/cupsd.conf" <<EOF
LogLevel debug
Listen $CUPSD_SOCKET
Browsing No
WebInterface No
Timeout ${CUPSD_TIMEOUT:-900}
# Queues and jobs are written to disk at once, so that a scheduler killed and started again
# knows the queues the test made just before.
DirtyCleanInterval 0
<Location />
  Order allow,deny
  Allow all
</Location>
DefaultPolicy open
# Anyone may do anything: the scheduler is reachable only through its socket in a private folder.
<Policy open>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

cupsd_start() {
  cupsd_require
  [ -n "${CUPSD_DIR:-}" ] || cupsd_prepare
  cupsd_write_conf
  trap cupsd_stop EXIT
  export CUPS_SERVER="$CUPSD_SOCKET"
  export CUPS_SERVERROOT="$CUPSD_DIR/conf"
  export HOME="$CUPSD_DIR/home"
  unset LPDEST PRINTER CUPS_ENCRYPTION CUPS_USER
  cupsd_launch
}

# Starts the scheduler on the prepared folder, notes its process in $CUPSD_DIR/cupsd.pid (for
# the shells that did not start it) and waits until it answers.
cupsd_launch() {
  cupsd -f -c "$CUPSD_DIR/conf/cupsd.conf" -s "$CUPSD_DIR/conf/cups-files.conf" \
    >>"$CUPSD_DIR/log/stdout" 2>&1 </dev/null &
  CUPSD_PID=$!
  echo "$CUPSD_PID" >"$CUPSD_DIR/cupsd.pid"

  local i
  for i in $(seq 1 100); do
    if [ -S "$CUPSD_SOCKET" ] && lpstat -r >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$CUPSD_PID" 2>/dev/null || cupsd_fail "cupsd ended at start: $(cat "$CUPSD_DIR/log/stdout")"
    sleep 0.1
  done
  cupsd_fail "cupsd did not answer on $CUPSD_SOCKET within 10 s"
}

# Stops the scheduler started by cupsd_start, or the one a restart put in its place; keeps the
# folder until the script ends.
cupsd_stop() {
  if [ -n "${CUPSD_DIR:-}" ] && [ -f "$CUPSD_DIR/cupsd.pid" ]; then
    CUPSD_PID=$(cat "$CUPSD_DIR/cupsd.pid")
    rm -f "$CUPSD_DIR/cupsd.pid"
  fi
  if [ -n "${CUPSD_PID:-}" ]; then
    kill "$CUPSD_PID" 2>/dev/null || true
    wait "$CUPSD_PID" 2>/dev/null || true
    # One started by another shell is not this shell's child: wait for it to go all the same.
    local i
    for i in $(seq 1 100); do
      kill -0 "$CUPSD_PID" 2>/dev/null || break
      sleep 0.1
    done
    CUPSD_PID=
    rm -f "$CUPSD_SOCKET"
  fi
  if [ "${1:-}" != keep ] && [ -n "${CUPSD_DIR:-}" ] && [ -z "${CUPSD_KEEP:-}" ]; then
    rm -rf "$CUPSD_DIR"
    CUPSD_DIR=
  fi
}

# Ends the running scheduler with SIGNAL (KILL: a crash, TERM: a shutdown) and starts it again.
cupsd_restart_after() {
  local pid
  pid=$(cat "$CUPSD_DIR/cupsd.pid")
  kill -s "$1" "$pid" || true
  local i
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$CUPSD_SOCKET"
  cupsd_launch
}
cupsd_crash_restart() { cupsd_restart_after KILL; }
cupsd_graceful_restart() { cupsd_restart_after TERM; }

# Adds an enabled raw queue NAME whose jobs are appended to $CUPSD_DIR/NAME.out. With a second
# argument, a printer-state-reasons keyword, the queue prints one job that makes it report that
# keyword from then on; the output file is emptied afterwards.
cupsd_add_capture_queue() {
  local name=$1 state=${2:-}
  : >"$CUPSD_DIR/$name.out"
  lpadmin -p "$name" -E -v "capture:$CUPSD_DIR/$name.out${state:+?state=$state}" \
    2>"$CUPSD_DIR/log/lpadmin" || cupsd_fail "lpadmin could not add $name: $(cat "$CUPSD_DIR/log/lpadmin")"
  if [ -n "$state" ]; then
    printf 'x' | lp -d "$name" >/dev/null || cupsd_fail "lp could not print to $name"
    cupsd_wait_idle
    : >"$CUPSD_DIR/$name.out"
  fi
}

# Adds an enabled queue NAME on the PDF printer driver (printer-driver-cups-pdf), the one a user
# makes the default to keep printed poems as files: each job becomes a PDF file in
# $CUPSD_DIR/pdf. The driver reads its settings only from the system's configuration folder, so
# a file of the test's own is laid over the system's one, which is possible only in a mount
# namespace of the test's own (with_cupsd.sh --own-mounts); the system's file is never touched.
cupsd_add_pdf_queue() {
  local name=$1 conf=/etc/cups/cups-pdf.conf
  [ -x "$CUPSD_SYSTEM_BIN/backend/cups-pdf" ] && [ -f "$conf" ] ||
    cupsd_fail "the PDF printer driver is missing: install printer-driver-cups-pdf"
  [ "$(readlink /proc/self/ns/mnt)" != "$(readlink /proc/1/ns/mnt)" ] ||
    cupsd_fail "a PDF queue needs a mount namespace of its own (with_cupsd.sh --own-mounts)"
  mkdir -p "$CUPSD_DIR/pdf" "$CUPSD_DIR/pdf-spool"
  printf '%s\n' "Out $CUPSD_DIR/pdf" "AnonDirName $CUPSD_DIR/pdf" "Spool $CUPSD_DIR/pdf-spool" \
    "Log $CUPSD_DIR/log" "Grp root" >"$CUPSD_DIR/conf/cups-pdf.conf"
  mount --bind "$CUPSD_DIR/conf/cups-pdf.conf" "$conf" ||
    cupsd_fail "cannot lay the PDF driver's settings over $conf"
  ln -sf "$CUPSD_SYSTEM_BIN/backend/cups-pdf" "$CUPSD_DIR/bin/backend/cups-pdf"
  lpadmin -p "$name" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
    2>"$CUPSD_DIR/log/lpadmin" || cupsd_fail "lpadmin could not add $name: $(cat "$CUPSD_DIR/log/lpadmin")"
}

# The number of jobs the scheduler knows, ended or not.
cupsd_job_count() {
  CUPS_SERVER=$CUPSD_SOCKET lpstat -W all -o | wc -l
}

# Waits until the scheduler holds no job that has not ended (at most 20 s); with a queue's name,
# no such job on that queue.
cupsd_wait_idle() {
  local i
  for i in $(seq 1 200); do
    [ -z "$(CUPS_SERVER=$CUPSD_SOCKET lpstat -o "$@" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  cupsd_fail "jobs still waiting after 20 s: $(lpstat -o "$@")"
}
