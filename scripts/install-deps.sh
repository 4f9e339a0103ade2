#!/usr/bin/env bash
# Installs, with apt-get, every Debian package that building, running and testing the program
# needs and that this machine lacks. Installs nothing when everything is there.
set -euo pipefail

packages=(
  g++ make cmake pkg-config          # the build
  libncurses-dev                     # the terminal (ncursesw)
  libcups2-dev cups                  # the printer, and the scheduler the printer tests start
  libgtest-dev libgmock-dev          # the unit tests
  libbenchmark-dev valgrind          # the benchmarks
  tmux python3                       # the end-to-end tests in a real terminal
  hunspell hunspell-it               # the vocabulary's spelling check
  clang libclang-rt-14-dev           # the fuzzers
)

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
