#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that this machine lacks for one use of the project,
# and for the page and the tests the npm packages as the lock file pins them:
#
#   install-deps.sh run     building and running the program (`make run`, `make install`)
#   install-deps.sh deb     that, and building the Debian package (`make deb`)
#   install-deps.sh web     building the browser page (`make web`)
#   install-deps.sh unit    building and running the unit tests alone (`make unit`)
#   install-deps.sh test    everything: the page, the tests, benchmarks and fuzzers too (the
#                           default)
#
# Installs nothing when everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."

run_packages=(
  g++ make cmake pkg-config          # the build
  libncurses-dev                     # the terminal (ncursesw)
  libcups2-dev                       # the printer's header; the program loads libcups itself
)
deb_packages=(
  build-essential debhelper          # dpkg-buildpackage with debhelper's CMake build system
)
web_packages=(
  emscripten make cmake              # the program in WebAssembly (with the system's clang)
  binaryen                           # ... and its optimiser, run once more on the program
)
test_packages=(
  cups                               # the scheduler the printer tests start
  printer-driver-cups-pdf poppler-utils  # a PDF-writing queue, and reading its PDF back
  libgtest-dev libgmock-dev          # the unit tests
  libbenchmark-dev valgrind          # the benchmarks
  tmux python3                       # the end-to-end tests in a real terminal
  ncurses-term                       # ... on the terminal types that ncurses-base lacks (putty)
  locales                            # ... and the Latin-1 locale one of them makes
  hunspell hunspell-it               # the vocabulary's spelling check
  espeak-ng                          # the vocabulary's rhymes, checked by their sound
  clang libclang-rt-14-dev           # the fuzzers
  lintian man-db desktop-file-utils  # the package's checks
  libglib2.0-bin util-linux mount    # ... the desktop menu's launcher (gio), the scratch root's namespace
  chromium fonts-dejavu-core         # the browser the page is tested in, and the screen's font
)

use=${1:-test}
case "$use" in
  run) packages=("${run_packages[@]}") ;;
  deb) packages=("${run_packages[@]}" "${deb_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  unit) packages=("${run_packages[@]}" libgtest-dev libgmock-dev) ;;
  test) packages=("${run_packages[@]}" "${deb_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|deb|web|unit|test]" >&2; exit 2 ;;
esac
# The page's script minifier and the browser tests' driver come from npm, whose client some node
# packages bring themselves.
npm_use() { [ "$use" = test ] || [ "$use" = web ]; }
if npm_use && ! command -v npm >/dev/null; then packages+=(npm); fi

# The npm packages, exactly as the lock file has them, with no install scripts: nothing is
# downloaded beside them (the tests drive the Debian browser).
install_npm_packages() {
  npm_use || return 0
  if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "Installing the npm packages of the page's build and the browser tests"
    npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  exit 0
fi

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
install_npm_packages
