#!/usr/bin/env bash
# Runs a command beside a private print scheduler (tests/cups/cupsd_env.sh) and stops the
# scheduler afterwards. The command finds it through CUPS_SERVER, and its folder in CUPSD_DIR.
# Without root no scheduler can be started: the test is skipped (status 77).
#
#   with_cupsd.sh [--own-mounts] COMMAND ARGS...
#
# CUPSD_TIMEOUT: the scheduler's idle timeout in seconds. --own-mounts runs the scheduler and the
# command in a mount namespace of their own, where cupsd_add_pdf_queue may lay its settings over
# the system's.
set -uo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the scheduler's tests must run as root"
  exit 77
fi
if [ "${1:-}" = --own-mounts ]; then
  shift
  # Root in a container may still be refused mount namespaces, like a user is refused the scheduler.
  if ! unshare --mount true 2>/dev/null; then
    echo "SKIP: this machine gives no mount namespace of its own, even to root"
    exit 77
  fi
  exec unshare --mount --propagation private bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../cups/cupsd_env.sh"
cupsd_start
export CUPSD_DIR CUPSD_SOCKET
"$@"
