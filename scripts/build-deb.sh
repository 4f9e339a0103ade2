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
mkdir -p "$tree"
# The files of the checkout, edits and new files included, but nothing it ignores (the build
# folders); from an unpacked source package, everything.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' files |
     xargs -0 cp --parents -P -t "$tree")
else
  tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$tree" -xf -
fi

cd "$tree"
dpkg-buildpackage -us -uc -j"${JOBS:-$(nproc)}"
rm -rf "$tree"
echo "Package: $(ls "$out"/versimacchinatore_"$version"_*.deb)"
