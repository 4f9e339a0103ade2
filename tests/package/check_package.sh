#!/usr/bin/env bash
# The Debian package left by scripts/build-deb.sh in FOLDER, checked without installing it:
# lintian has nothing to say about it, not even an informational tag; both man pages format
# without a warning; the desktop entry is valid; the package holds exactly the program's files,
# its vocabulary as shipped; the program does not link libcups, which is only recommended.
#
#   check_package.sh FOLDER SOURCE_DIR
set -uo pipefail

folder=$1 source_dir=$2
problems=0
fail() {
  echo "FAIL: $*"
  problems=$((problems + 1))
}

changes=$(ls "$folder"/versimacchinatore_*.changes)
deb=$(ls "$folder"/versimacchinatore_*_*.deb)
version=$(dpkg-deb -f "$deb" Version)
root=$(mktemp -d "${TMPDIR:-/tmp}/vm-package.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# lintian reminds root that it would rather not run as root; that reminder is not about the package.
said=$(lintian -I "$changes" 2>&1 | grep -vxF 'running with root privileges is not recommended!')
[ -z "$said" ] || fail "lintian -I on $(basename "$changes"):"$'\n'"$said"

for page in usr/share/man/man6/versimacchinatore.6.gz usr/share/man/it/man6/versimacchinatore.6.gz; do
  if [ ! -f "$root/$page" ]; then
    fail "no $page"
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $page:"$'\n'"$warnings"
done

desktop=$root/usr/share/applications/versimacchinatore.desktop
said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$said" ] || fail "desktop-file-validate:"$'\n'"$said"
grep -qx 'Terminal=true' "$desktop" || fail "the desktop entry does not open a terminal"
grep -qx 'Categories=Game;' "$desktop" || fail "the desktop entry is not in the games menu"

expected="./usr/games/versimacchinatore
./usr/share/applications/versimacchinatore.desktop
./usr/share/doc/versimacchinatore/README.md.gz
./usr/share/doc/versimacchinatore/changelog.gz
./usr/share/doc/versimacchinatore/copyright
./usr/share/games/versimacchinatore/Frasi
./usr/share/games/versimacchinatore/Parole
./usr/share/games/versimacchinatore/Parole2
./usr/share/icons/hicolor/scalable/apps/versimacchinatore.svg
./usr/share/man/it/man6/versimacchinatore.6.gz
./usr/share/man/man6/versimacchinatore.6.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
[ "$files" = "$expected" ] || fail "the package's files:"$'\n'"$(diff <(echo "$expected") <(echo "$files"))"
for name in Frasi Parole Parole2; do
  cmp -s "$source_dir/DATI/$name" "$root/usr/share/games/versimacchinatore/$name" ||
    fail "the installed $name differs from DATI/$name"
done

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
case $depends in *libncursesw6*) ;; *) fail "Depends lacks ncursesw: $depends" ;; esac
case $depends in *cups*) fail "Depends names libcups: $depends" ;; esac
[ "$recommends" = libcups2 ] || fail "Recommends is '$recommends', not libcups2"
needed=$(readelf -d "$root/usr/games/versimacchinatore" | grep NEEDED)
case $needed in *libcups*) fail "the program links libcups: $needed" ;; esac

# The program's own answer, from the package's copy, without installing it.
said=$("$root/usr/games/versimacchinatore" --version)
[ "$said" = "versimacchinatore $version" ] || fail "--version says '$said', the package is $version"
"$root/usr/games/versimacchinatore" --help | grep -q '/usr/share/games/versimacchinatore\.$' ||
  fail "--help does not name /usr/share/games/versimacchinatore"

[ $problems -eq 0 ] && echo "the package $(basename "$deb") passes every check"
[ $problems -eq 0 ]
