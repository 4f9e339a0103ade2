#!/usr/bin/env bash
# Builds the Debian package in a folder of its own, away from the source tree: a copy of the
# sources is unpacked there and built with dpkg-buildpackage, which leaves the package, its
# source package and its .changes beside the copy.
#
#   scripts/build-deb.sh [FOLDER]        (default build/deb; JOBS: parallel build jobs)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$source_dir/build/deb}" && cd "${1:-$source_dir/build/deb}" && pwd)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tree="$out/versimacchinatore-$version"

rm -rf "$tree" "$out"/versimacchinatore_"$version"*
bash "$source_dir/scripts/copy-source-tree.sh" "$source_dir" "$tree"

cd "$tree"
dpkg-buildpackage -us -uc -j"${JOBS:-$(nproc)}"
rm -rf "$tree"
echo "Package: $(ls "$out"/versimacchinatore_"$version"_*.deb)"
