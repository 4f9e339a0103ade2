#!/usr/bin/env bash
# Copies the source tree into a folder, for a build away from it: the files of the checkout, edits
# and new files included, but nothing it ignores (the build folders); from an unpacked source
# package, everything but build/.
#
#   scripts/copy-source-tree.sh SOURCE_DIR FOLDER        (FOLDER is made if missing)
set -euo pipefail

source_dir=$1
tree=$2
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' files |
     xargs -0 cp --parents -P -t "$tree")
else
  tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$tree" -xf -
fi
