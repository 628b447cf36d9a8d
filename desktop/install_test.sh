#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop user
# gets: the files, the menu entry, the manual pages, and launchers that
# prepare the data folder as ./run.sh does and never overwrite a file.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
tmp=$(mktemp -d /tmp/besedka-install-test-XXXXXX)
# An install writes the list of its files into the build folder: keep the
# list of the user's own install.
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp -p "$manifest" "$tmp/user_manifest.txt"
cleanup() {
  if [ -f "$tmp/user_manifest.txt" ]; then
    cp -p "$tmp/user_manifest.txt" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
prefix=$tmp/prefix
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_file() {
  [ -f "$1" ] || fail "missing $1"
}
expect_executable() {
  [ -x "$1" ] || fail "not executable: $1"
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"

# The programs: besedka-data itself, the two conversations behind launchers.
expect_executable "$prefix/bin/besedka-data"
expect_executable "$prefix/bin/besedka-cli"
expect_executable "$prefix/libexec/besedka/besedka-cli"
gui=false
[ -e "$build/bin/besedka" ] && gui=true
if $gui; then
  expect_executable "$prefix/bin/besedka"
  expect_executable "$prefix/libexec/besedka/besedka"
  # One template makes both launchers; they differ only in the program.
  diff <(sed 's/besedka-cli/besedka/g' "$prefix/bin/besedka-cli") "$prefix/bin/besedka" ||
    fail "the besedka launcher is not the besedka-cli launcher for the window"
  grep -qx "program='$prefix/libexec/besedka/besedka'" "$prefix/bin/besedka" ||
    fail "bin/besedka does not start libexec/besedka/besedka"
fi

# Manual pages, each without a warning from the formatter.
pages=(besedka-cli besedka-data)
$gui && pages+=(besedka)
for page in "${pages[@]}"; do
  file=$prefix/share/man/man1/$page.1
  expect_file "$file"
  if [ -f "$file" ] && command -v groff >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 groff -k -Tutf8 -man -ww -z "$file" 2>&1) || true
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  fi
done

# The menu entry and its icon.
if $gui; then
  entry=$prefix/share/applications/besedka.desktop
  icon=$prefix/share/icons/hicolor/scalable/apps/besedka.svg
  expect_file "$entry"
  expect_file "$icon"
  grep -qx 'Name=Беседка' "$entry" || fail "no Russian Name in $entry"
  grep -q '^Comment=Разговор' "$entry" || fail "no Russian Comment in $entry"
  grep -qx "Exec=$prefix/bin/besedka" "$entry" || fail "$entry does not start bin/besedka"
  grep -qx "Icon=$icon" "$entry" || fail "$entry does not show the installed icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
  fi
  if command -v xmllint >/dev/null; then
    xmllint --noout "$icon" || fail "$icon is not well-formed XML"
  fi
fi

# The starter data, byte for byte.
for file in "$source"/data/Base/*; do
  cmp -s "$file" "$prefix/share/besedka/Base/$(basename "$file")" ||
    fail "share/besedka/Base/$(basename "$file") differs from data/Base"
done

# Every installed file is recorded, so that it can be removed again.
for file in "$prefix/bin/besedka-cli" "$prefix/share/besedka/Base/Words.Dat"; do
  grep -qx "$file" "$manifest" || fail "$file is not in $manifest"
done

# A staged install for a system prefix: the files land below DESTDIR, and
# name each other where they will be used.
DESTDIR=$tmp/stage cmake --install "$build" --prefix /usr >/dev/null
grep -qx "program='/usr/libexec/besedka/besedka-cli'" "$tmp/stage/usr/bin/besedka-cli" ||
  fail "the staged besedka-cli launcher does not start /usr/libexec/besedka/besedka-cli"
grep -qx "starter='/usr/share/besedka/Base'" "$tmp/stage/usr/bin/besedka-cli" ||
  fail "the staged launcher does not take the starter data from /usr/share/besedka/Base"
expect_file "$tmp/stage/usr/share/besedka/Base/Words.Dat"
if $gui; then
  grep -qx "Exec=/usr/bin/besedka" "$tmp/stage/usr/share/applications/besedka.desktop" ||
    fail "the staged menu entry does not start /usr/bin/besedka"
fi

# The launcher on a first start: a data folder made from the starter data,
# the exchange file with its first phrase, the conversation run there.
export HOME=$tmp/home XDG_DATA_HOME=$tmp/xdg
unset BESEDKA_DIR
mkdir -p "$HOME"
data=$XDG_DATA_HOME/besedka
(cd / && printf 'привет!\n' | "$prefix/bin/besedka-cli" >"$tmp/out.txt" 2>"$tmp/err.txt") ||
  fail "besedka-cli launcher: $(cat "$tmp/err.txt")"
[ "$(wc -l <"$tmp/out.txt")" -eq 1 ] || fail "besedka-cli did not answer one line"
for file in "$source"/data/Base/*; do
  name=$(basename "$file")
  [ "$name" = Log.Tavrin ] && continue  # the exit wrote the conversation to it
  cmp -s "$file" "$data/Base/$name" || fail "the launcher did not copy $name"
  [ -w "$data/Base/$name" ] || fail "the copied $name is not writable"
done
grep -q 'USER:     Привет!' <("$prefix/bin/besedka-data" show "$data/Base/Log.Tavrin") ||
  fail "the conversation did not run in $data"
[ "$(od -An -c "$data/D/Txt.Dat" | tr -s ' ')" = " 317 360 350 342 345 362 ! \r \n" ] ||
  fail "D/Txt.Dat does not hold the first phrase"

# A second start keeps what is there, whatever its letter case, and fills in
# only what is missing.
printf 'kept\r\n' >"$data/Base/W1.Dat"
mv "$data/Base/W2.Dat" "$data/Base/w2.dat"
rm "$data/Base/X.Dat"
printf 'mine\r\n' >"$data/D/Txt.Dat"
"$prefix/bin/besedka-cli" </dev/null >/dev/null 2>&1 || fail "second start"
[ "$(cat "$data/Base/W1.Dat")" = $'kept\r' ] || fail "the launcher overwrote W1.Dat"
[ ! -e "$data/Base/W2.Dat" ] || fail "the launcher added W2.Dat beside w2.dat"
cmp -s "$source/data/Base/X.Dat" "$data/Base/X.Dat" || fail "the launcher did not restore X.Dat"
[ "$(cat "$data/D/Txt.Dat")" = $'mine\r' ] || fail "the launcher overwrote D/Txt.Dat"

# The same preparation as ./run.sh's, on a fresh folder.
if [ -x "$source/scripts/prepare-data.sh" ]; then
  "$source/scripts/prepare-data.sh" "$tmp/by-run-sh" >/dev/null
  BESEDKA_DIR=$tmp/by-launcher "$prefix/bin/besedka-cli" </dev/null >/dev/null 2>&1 || true
  # The exit wrote a log block; the rest must be the same.
  rm "$tmp/by-run-sh/Base/Log.Tavrin" "$tmp/by-launcher/Base/Log.Tavrin"
  diff -r "$tmp/by-run-sh" "$tmp/by-launcher" >&2 || fail "the launcher prepares otherwise"
  # A data folder that is itself named "base" still gets a Base inside.
  "$source/scripts/prepare-data.sh" "$tmp/base" >/dev/null
  [ -f "$tmp/base/Base/Words.Dat" ] || fail "prepare-data.sh took the folder base for its Base"
fi

# besedka-data finds the same folder from anywhere.
(cd / && "$prefix/bin/besedka-data" stats) >"$tmp/stats.txt" 2>&1
grep -qx "Folder $data" "$tmp/stats.txt" ||
  fail "besedka-data stats does not use $data: $(cat "$tmp/stats.txt")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "installed and started as a desktop program: all well"
