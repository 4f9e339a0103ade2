#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that this machine lacks for one use of the project:
#
#   install-deps.sh run     building and running the program (`make run`, `make install`)
#   install-deps.sh deb     that, and building the Debian package (`make deb`)
#   install-deps.sh test    everything: the tests, benchmarks and fuzzers too (the default)
#
# Installs nothing when everything is there.
set -euo pipefail

run_packages=(
  g++ make cmake pkg-config          # the build
  libncurses-dev                     # the terminal (ncursesw)
  libcups2-dev                       # the printer's header; the program loads libcups itself
)
deb_packages=(
  build-essential debhelper          # dpkg-buildpackage with debhelper's CMake build system
)
test_packages=(
  cups                               # the scheduler the printer tests start
  printer-driver-cups-pdf poppler-utils  # a PDF-writing queue, and reading its PDF back
  libgtest-dev libgmock-dev          # the unit tests
  libbenchmark-dev valgrind          # the benchmarks
  tmux python3                       # the end-to-end tests in a real terminal
  hunspell hunspell-it               # the vocabulary's spelling check
  espeak-ng                          # the vocabulary's rhymes, checked by their sound
  clang libclang-rt-14-dev           # the fuzzers
  lintian man-db desktop-file-utils  # the package's checks
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  deb) packages=("${run_packages[@]}" "${deb_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${deb_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|deb|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "${missing[@]}"
