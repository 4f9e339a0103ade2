#!/usr/bin/env bash
# The Debian package left by scripts/build-deb.sh in FOLDER, checked without installing it:
# lintian has nothing to say about it, not even an informational or pedantic tag; the man pages
# format without a warning, and the program's pages and the READMEs show the status line and the
# menu's mode items as the screen does; the desktop entry is valid and names the program and its
# folder in full; each lintian override names what it silences; the package holds exactly the
# program's and the vocabulary checker's files, the vocabulary and the checker's lists as shipped;
# the installed README is a user's, with no word of building or testing, and tells the checker's
# minimum of distinct words as the checker holds it; the program does not link libcups, which is
# only recommended, as are the checker's espeak-ng and hunspell.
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
said=$(lintian -I --pedantic "$changes" 2>&1 | grep -vxF 'running with root privileges is not recommended!')
[ -z "$said" ] || fail "lintian -I --pedantic on $(basename "$changes"):"$'\n'"$said"

for page in usr/share/man/{,it/}man6/versimacchinatore{,-vocab-check}.6.gz; do
  if [ ! -f "$root/$page" ]; then
    fail "no $page"
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings on $page:"$'\n'"$warnings"
done

# The status line and the menu's mode items, explained by the program's pages and the READMEs,
# stand there as the screen shows them, spaces and all, so that a reader finds them.
screen_texts=('3 / 3   Tempo:    0.0 sec' 'P - Pro  ON' 'P - Pro  OFF')
for page in usr/share/man/{,it/}man6/versimacchinatore.6.gz; do
  shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/$page" 2>/dev/null)
  for text in "${screen_texts[@]}"; do
    case $shown in *"$text"*) ;; *) fail "$page does not show '$text' as the screen does" ;; esac
  done
done
readme=$(zcat "$root/usr/share/doc/versimacchinatore/README.md.gz")
for text in "${screen_texts[@]}"; do
  for which in installed source; do
    if [ $which = installed ]; then said=$readme; else said=$(cat "$source_dir/README.md"); fi
    case $said in *"\`$text\`"*) ;; *) fail "the $which README does not show '$text' as the screen does" ;; esac
  done
done

desktop=$root/usr/share/applications/versimacchinatore.desktop
said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$said" ] || fail "desktop-file-validate:"$'\n'"$said"
grep -qx 'Terminal=true' "$desktop" || fail "the desktop entry does not open a terminal"
grep -qx 'Categories=Game;' "$desktop" || fail "the desktop entry is not in the games menu"
# A launcher finds the program whatever its PATH, and starts it where there is no DATI.
grep -qx 'Exec=/usr/games/versimacchinatore' "$desktop" || fail "the desktop entry's Exec is not /usr/games/versimacchinatore"
grep -qx 'Path=/usr/share/games/versimacchinatore' "$desktop" ||
  fail "the desktop entry does not start the program in /usr/share/games/versimacchinatore"

# Each lintian override names the hint it silences: another hint of the same tag is still told.
said=$(grep -n '^[^#].*\*' "$root/usr/share/lintian/overrides/versimacchinatore")
[ -z "$said" ] || fail "a lintian override with a wildcard:"$'\n'"$said"

expected="./usr/games/versimacchinatore
./usr/games/versimacchinatore-vocab-check
./usr/share/applications/versimacchinatore.desktop
./usr/share/doc/versimacchinatore/README.md.gz
./usr/share/doc/versimacchinatore/changelog.gz
./usr/share/doc/versimacchinatore/copyright
./usr/share/games/versimacchinatore-vocab-check/vocab_lists
./usr/share/games/versimacchinatore/Frasi
./usr/share/games/versimacchinatore/Parole
./usr/share/games/versimacchinatore/Parole2
./usr/share/icons/hicolor/scalable/apps/versimacchinatore.svg
./usr/share/lintian/overrides/versimacchinatore
./usr/share/man/it/man6/versimacchinatore-vocab-check.6.gz
./usr/share/man/it/man6/versimacchinatore.6.gz
./usr/share/man/man6/versimacchinatore-vocab-check.6.gz
./usr/share/man/man6/versimacchinatore.6.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "the package's files:"$'\n'"$(diff <(echo "$expected") <(echo "$files"))"
for name in Frasi Parole Parole2; do
  cmp -s "$source_dir/DATI/$name" "$root/usr/share/games/versimacchinatore/$name" ||
    fail "the installed $name differs from DATI/$name"
done
cmp -s "$source_dir/tools/vocab_check/vocab_lists.txt" \
  "$root/usr/share/games/versimacchinatore-vocab-check/vocab_lists" ||
  fail "the installed vocab_lists differs from tools/vocab_check/vocab_lists.txt"

# The README a user of the package reads: nothing of the source tree's commands and folders, and
# the checker's minimum of distinct words as its targets hold it, like the source tree's README.
said=$(grep -noE '\bmake (run|test|test-sanitize|install|uninstall|deb|web|serve-web|bench)\b|build/|scripts/|tools/' <<<"$readme")
[ -z "$said" ] || fail "the installed README talks of the source tree:"$'\n'"$said"
distinct=$(sed -n 's/.*kMinDistinctWords = \([0-9]*\);.*/\1/p' "$source_dir/tools/vocab_check/targets.h")
for text in "$readme" "$(cat "$source_dir/README.md")"; do
  case $text in *"at least $distinct distinct words"*) ;;
    *) fail "a README does not tell the $distinct distinct words the checker wants" ;; esac
done
case $readme in *versimacchinatore-vocab-check*) ;; *) fail "the installed README does not name the checker" ;; esac

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
case $depends in *libncursesw6*) ;; *) fail "Depends lacks ncursesw: $depends" ;; esac
case $depends in *cups*) fail "Depends names libcups: $depends" ;; esac
[ "$recommends" = "libcups2, espeak-ng, hunspell, hunspell-it" ] ||
  fail "Recommends is '$recommends', not libcups2, espeak-ng, hunspell, hunspell-it"
needed=$(readelf -d "$root/usr/games/versimacchinatore" | grep NEEDED)
case $needed in *libcups*) fail "the program links libcups: $needed" ;; esac

# The program's own answer, from the package's copy, without installing it.
said=$("$root/usr/games/versimacchinatore" --version)
[ "$said" = "versimacchinatore $version" ] || fail "--version says '$said', the package is $version"
"$root/usr/games/versimacchinatore" --help | grep -q '/usr/share/games/versimacchinatore\.$' ||
  fail "--help does not name /usr/share/games/versimacchinatore"
checker=$root/usr/games/versimacchinatore-vocab-check
said=$("$checker" --version)
[ "$said" = "versimacchinatore-vocab-check $version" ] ||
  fail "the checker's --version says '$said', the package is $version"
"$checker" --help | grep -q ' /usr/share/games/versimacchinatore-vocab-check/vocab_lists$' ||
  fail "the checker's --help does not name /usr/share/games/versimacchinatore-vocab-check/vocab_lists"
needed=$(readelf -d "$checker" | grep NEEDED)
case $needed in *libcups*|*libncurses*|*libtinfo*) fail "the checker links a device's library: $needed" ;; esac

[ $problems -eq 0 ] && echo "the package $(basename "$deb") passes every check"
[ $problems -eq 0 ]
