#!/usr/bin/env bash
# `make install` and `make uninstall` on a copy of the source tree, staged under a scratch root:
# the install builds in a folder of its own and leaves the prefix of `make run`'s build folder as
# it was; the installed program and checker name the prefix's vocabulary and word lists, and the
# desktop entry the program and its folder (quoted as an entry needs for an odd prefix); the
# uninstall removes every file and every folder the install made, and no folder that was there
# before, even an empty one; a second uninstall has nothing to remove.
#
#   make_install_test.sh SOURCE_DIR        (JOBS: parallel build jobs)
set -uo pipefail

source_dir=$1
problems=0
fail() {
  echo "FAIL: $*"
  problems=$((problems + 1))
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vm-make-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree stage=$scratch/stage prefix=/opt/vm-make-install-test
bash "$source_dir/scripts/copy-source-tree.sh" "$source_dir" "$tree" || fail "copying the source tree"

# The build folder of `make run`, configured for its own prefix, and two folders of the prefix
# that are there before the install: one empty, one holding a file of somebody else's.
cmake -S "$tree" -B "$tree/build/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null ||
  fail "configuring build/release"
run_prefix() { sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$tree/build/release/CMakeCache.txt"; }
before_prefix=$(run_prefix)
mkdir -p "$stage$prefix/share/man/man6" "$stage$prefix/bin"
touch "$stage$prefix/bin/other-program"
folders_before=$(cd "$stage" && find . -type d | LC_ALL=C sort)

make -C "$tree" --no-print-directory install PREFIX=$prefix DESTDIR="$stage" JOBS="${JOBS:-8}" \
  >"$scratch/install.log" 2>&1 || fail "make install failed:"$'\n'"$(tail -20 "$scratch/install.log")"
[ "$(run_prefix)" = "$before_prefix" ] ||
  fail "make install changed build/release's prefix from '$before_prefix' to '$(run_prefix)'"

program=$stage$prefix/bin/versimacchinatore
checker=$stage$prefix/bin/versimacchinatore-vocab-check
"$program" --help | grep -q "$prefix/share/versimacchinatore\.\$" ||
  fail "the installed program's --help does not name $prefix/share/versimacchinatore"
"$checker" --help | grep -q " $prefix/share/versimacchinatore-vocab-check/vocab_lists\$" ||
  fail "the installed checker's --help does not name its lists under $prefix"
[ -f "$stage$prefix/share/versimacchinatore-vocab-check/vocab_lists" ] ||
  fail "no word lists under $prefix/share/versimacchinatore-vocab-check"
for page in share/man/{,it/}man6/versimacchinatore{,-vocab-check}.6; do
  [ -f "$stage$prefix/$page" ] || fail "no $page"
done
# The desktop entry names the program and the folder it starts in, under the prefix.
desktop=$stage$prefix/share/applications/versimacchinatore.desktop
said=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$said" ] || fail "desktop-file-validate:"$'\n'"$said"
grep -qxF "Exec=$prefix/bin/versimacchinatore" "$desktop" || fail "the desktop entry's Exec is not $prefix/bin/versimacchinatore"
grep -qxF "Path=$prefix/share/versimacchinatore" "$desktop" ||
  fail "the desktop entry does not start the program in $prefix/share/versimacchinatore"
# A prefix with a space and a dollar: the entry's command line quotes the program's path, and
# escapes the dollar for the command line and its backslash for the entry.
odd_prefix='/opt/vm $games'
cmake -S "$tree" -B "$scratch/odd" -DBUILD_TESTING=OFF "-DCMAKE_INSTALL_PREFIX=$odd_prefix" >/dev/null ||
  fail "configuring for the prefix '$odd_prefix'"
desktop=$scratch/odd/install/versimacchinatore.desktop
said=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$said" ] ||
  fail "desktop-file-validate for the prefix '$odd_prefix':"$'\n'"$said"
grep -qxF 'Exec="/opt/vm \\$games/bin/versimacchinatore"' "$desktop" ||
  fail "the desktop entry's Exec for the prefix '$odd_prefix': $(grep '^Exec=' "$desktop")"
grep -qxF 'Path=/opt/vm $games/share/versimacchinatore' "$desktop" ||
  fail "the desktop entry's Path for the prefix '$odd_prefix': $(grep '^Path=' "$desktop")"

# Installed twice, as after an update: the second install finds the folders the first one made.
make -C "$tree" --no-print-directory install PREFIX=$prefix DESTDIR="$stage" JOBS="${JOBS:-8}" \
  >"$scratch/install.log" 2>&1 || fail "the second make install failed"

make -C "$tree" --no-print-directory uninstall DESTDIR="$stage" >"$scratch/uninstall.log" 2>&1 ||
  fail "make uninstall failed:"$'\n'"$(cat "$scratch/uninstall.log")"
left=$(cd "$stage" && find . -type f | LC_ALL=C sort)
[ "$left" = "./${prefix#/}/bin/other-program" ] || fail "files left after make uninstall:"$'\n'"$left"
folders_after=$(cd "$stage" && find . -type d | LC_ALL=C sort)
[ "$folders_after" = "$folders_before" ] ||
  fail "the folders after make uninstall are not those before make install:"$'\n'"$(diff <(echo "$folders_before") <(echo "$folders_after"))"
if make -C "$tree" --no-print-directory uninstall DESTDIR="$stage" >"$scratch/again.log" 2>&1; then
  fail "a second make uninstall succeeded"
fi
grep -q "nothing installed" "$scratch/again.log" || fail "a second make uninstall says: $(cat "$scratch/again.log")"

[ $problems -eq 0 ] && echo "make install and make uninstall pass every check"
[ $problems -eq 0 ]
