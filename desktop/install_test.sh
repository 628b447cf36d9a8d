#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop user
# gets: the files, the menu entry and its metadata, the manual pages, and
# launchers that prepare the data folder as ./run.sh does, never overwrite a
# file, and keep working when the installed tree is moved.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
app_id=io.github.besedka.Besedka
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
  # One template makes both launchers; they differ in the program and in
  # the window's care for the display.
  own='^\(# besedka\|name=\|program=\|window=\)'
  diff <(grep -v "$own" "$prefix/bin/besedka-cli") <(grep -v "$own" "$prefix/bin/besedka") ||
    fail "the besedka launcher is not the besedka-cli launcher for the window"
  grep -qx 'window=yes' "$prefix/bin/besedka" || fail "bin/besedka does not see to the display"
  grep -qx 'window=no' "$prefix/bin/besedka-cli" || fail "bin/besedka-cli sees to a display"
fi

# Shell completion for each program, where bash-completion and zsh look.
for program in besedka-cli besedka-data; do
  expect_file "$prefix/share/bash-completion/completions/$program"
done
$gui && expect_file "$prefix/share/bash-completion/completions/besedka"
expect_file "$prefix/share/zsh/vendor-completions/_besedka"
# The web server, when it was built: a launcher like besedka-cli's, and an
# example unit for the user's own systemd.
server=false
[ -e "$build/bin/besedka-server" ] && server=true
if $server; then
  expect_executable "$prefix/bin/besedka-server"
  expect_executable "$prefix/libexec/besedka/besedka-server"
  expect_file "$prefix/share/bash-completion/completions/besedka-server"
  grep -qx 'window=no' "$prefix/bin/besedka-server" || fail "bin/besedka-server sees to a display"
  unit=$prefix/share/doc/besedka/examples/besedka-server.service
  expect_file "$unit"
  grep -qx 'ExecStart=/usr/bin/besedka-server --listen 127.0.0.1:8080' "$unit" ||
    fail "$unit does not start the server on 127.0.0.1 alone"
fi

# Nothing installed names the prefix: the tree works wherever it is moved.
named=$(grep -rlF "$prefix" "$prefix" || true)
[ -z "$named" ] || fail "these installed files name the prefix: $named"

# Manual pages, compressed as Debian wants them (best compression, no name,
# no time stamp), each without a warning from the formatter.
pages=(besedka-cli besedka-data)
$gui && pages+=(besedka)
pages+=(ru/besedka-cli ru/besedka-data)
$gui && pages+=(ru/besedka)
$server && pages+=(besedka-server ru/besedka-server)
for page in "${pages[@]}"; do
  case $page in
  */*) file=$prefix/share/man/${page%/*}/man1/${page#*/}.1.gz ;;
  *) file=$prefix/share/man/man1/$page.1.gz ;;
  esac
  expect_file "$file"
  [ -f "$file" ] || continue
  [ "$(od -An -tx1 -N10 "$file" | tr -d ' ')" = 1f8b0800000000000203 ] ||
    fail "$file is not compressed with gzip -9n"
  if command -v groff >/dev/null; then
    warnings=$(gzip -dc "$file" | LC_ALL=C.UTF-8 groff -k -Tutf8 -man -ww -z 2>&1) || true
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  fi
done

# The licence and the changelog.
doc=$prefix/share/doc/besedka
expect_file "$doc/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "$doc/copyright is not in Debian's machine-readable format"
grep -qx 'Copyright: 2026 The Besedka authors' "$doc/copyright" || fail "no copyright line in $doc/copyright"
grep -qx ' THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR' "$doc/copyright" ||
  fail "$doc/copyright lacks the licence text"
gzip -dc "$doc/changelog.gz" | head -n1 | grep -q '^besedka (' || fail "$doc/changelog.gz is not the changelog"

# The menu entry, its metadata and its icon, all under the application's ID.
if $gui; then
  entry=$prefix/share/applications/$app_id.desktop
  metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
  icon=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
  expect_file "$entry"
  expect_file "$metainfo"
  expect_file "$icon"
  grep -qx 'Name=Besedka' "$entry" || fail "no English Name in $entry"
  grep -qx 'Name\[ru\]=Беседка' "$entry" || fail "no Russian Name in $entry"
  grep -q '^Comment\[ru\]=Разговор' "$entry" || fail "no Russian Comment in $entry"
  grep -qx 'Exec=besedka' "$entry" || fail "$entry does not start besedka from PATH"
  grep -qx "Icon=$app_id" "$entry" || fail "$entry does not name the icon $app_id"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "$metainfo is not for $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $app_id.desktop"
  for program in besedka besedka-cli besedka-data; do
    grep -q "<binary>$program</binary>" "$metainfo" || fail "$metainfo does not provide $program"
  done
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.txt" 2>&1 ||
      fail "appstreamcli validate $metainfo: $(cat "$tmp/appstream.txt")"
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
for file in "$prefix/bin/besedka-cli" "$prefix/share/besedka/Base/Words.Dat" \
  "$prefix/share/man/man1/besedka-cli.1.gz" "$doc/copyright"; do
  grep -qx "$file" "$manifest" || fail "$file is not in $manifest"
done

# A staged install for a system prefix: the files land below DESTDIR, and the
# launchers are the same as anywhere else.
DESTDIR=$tmp/stage cmake --install "$build" --prefix /usr >/dev/null
cmp -s "$tmp/stage/usr/bin/besedka-cli" "$prefix/bin/besedka-cli" ||
  fail "the staged besedka-cli launcher differs from the one in $prefix"
expect_file "$tmp/stage/usr/share/besedka/Base/Words.Dat"
expect_executable "$tmp/stage/usr/libexec/besedka/besedka-cli"

# The whole tree moves; from now on only the moved one is used, also through
# a link to its launcher from elsewhere.
moved=$tmp/moved/somewhere
mkdir -p "$tmp/moved" "$tmp/links"
mv "$prefix" "$moved"
ln -s "$moved/bin/besedka-cli" "$tmp/links/besedka-cli"

# The launcher on a first start: a data folder made from the starter data,
# the exchange file with its first phrase, the conversation run there.
export HOME=$tmp/home XDG_DATA_HOME=$tmp/xdg
unset BESEDKA_DIR
mkdir -p "$HOME"
data=$XDG_DATA_HOME/besedka
(cd / && printf 'привет!\n' | "$tmp/links/besedka-cli" >"$tmp/out.txt" 2>"$tmp/err.txt") ||
  fail "besedka-cli launcher: $(cat "$tmp/err.txt")"
[ "$(wc -l <"$tmp/out.txt")" -eq 1 ] || fail "besedka-cli did not answer one line"
for file in "$source"/data/Base/*; do
  name=$(basename "$file")
  [ "$name" = Log.Tavrin ] && continue  # the exit wrote the conversation to it
  cmp -s "$file" "$data/Base/$name" || fail "the launcher did not copy $name"
  [ -w "$data/Base/$name" ] || fail "the copied $name is not writable"
done
grep -q 'USER:     Привет!' <("$moved/bin/besedka-data" show "$data/Base/Log.Tavrin") ||
  fail "the conversation did not run in $data"
[ "$(od -An -c "$data/D/Txt.Dat" | tr -s ' ')" = " 317 360 350 342 345 362 ! \r \n" ] ||
  fail "D/Txt.Dat does not hold the first phrase"

# A second start keeps what is there, whatever its letter case, and fills in
# only what is missing.
printf 'kept\r\n' >"$data/Base/W1.Dat"
mv "$data/Base/W2.Dat" "$data/Base/w2.dat"
rm "$data/Base/X.Dat"
printf 'mine\r\n' >"$data/D/Txt.Dat"
"$moved/bin/besedka-cli" </dev/null >/dev/null 2>&1 || fail "second start"
[ "$(cat "$data/Base/W1.Dat")" = $'kept\r' ] || fail "the launcher overwrote W1.Dat"
[ ! -e "$data/Base/W2.Dat" ] || fail "the launcher added W2.Dat beside w2.dat"
cmp -s "$source/data/Base/X.Dat" "$data/Base/X.Dat" || fail "the launcher did not restore X.Dat"
[ "$(cat "$data/D/Txt.Dat")" = $'mine\r' ] || fail "the launcher overwrote D/Txt.Dat"

# The same preparation as ./run.sh's, on a fresh folder.
if [ -x "$source/scripts/prepare-data.sh" ]; then
  "$source/scripts/prepare-data.sh" "$tmp/by-run-sh" >/dev/null
  BESEDKA_DIR=$tmp/by-launcher "$moved/bin/besedka-cli" </dev/null >/dev/null 2>&1 || true
  # The exit wrote a log block; the rest must be the same.
  rm "$tmp/by-run-sh/Base/Log.Tavrin" "$tmp/by-launcher/Base/Log.Tavrin"
  diff -r "$tmp/by-run-sh" "$tmp/by-launcher" >&2 || fail "the launcher prepares otherwise"
  # A data folder that is itself named "base" still gets a Base inside.
  "$source/scripts/prepare-data.sh" "$tmp/base" >/dev/null
  [ -f "$tmp/base/Base/Words.Dat" ] || fail "prepare-data.sh took the folder base for its Base"
fi

# --help and --version answer at once, making no data folder, and the
# installed messages are found wherever the tree lies.
programs=(besedka-cli besedka-data)
$server && programs+=(besedka-server)
for program in "${programs[@]}"; do
  out=$(BESEDKA_DIR=$tmp/no-data "$moved/bin/$program" --version) ||
    fail "$program --version failed"
  [ "${out% *}" = "$program" ] || fail "$program --version: $out"
  BESEDKA_DIR=$tmp/no-data "$moved/bin/$program" --help >/dev/null || fail "$program --help failed"
done
[ ! -e "$tmp/no-data" ] || fail "--help or --version made a data folder"
if locale -a 2>/dev/null | grep -qix ru_RU.utf8; then
  out=$(env -u LC_ALL -u LANGUAGE LANG=ru_RU.UTF-8 "$moved/bin/besedka-data" frobnicate 2>&1) || true
  [ "${out%%$'\n'*}" = "besedka-data: неизвестная команда «frobnicate»" ] ||
    fail "the installed besedka-data does not speak Russian: $out"
fi

# besedka-data finds the same folder from anywhere.
(cd / && "$moved/bin/besedka-data" stats) >"$tmp/stats.txt" 2>&1
grep -qx "Folder $data" "$tmp/stats.txt" ||
  fail "besedka-data stats does not use $data: $(cat "$tmp/stats.txt")"

# The launcher and the programs choose the same folder: --dir DIR, else
# $BESEDKA_DIR (also relative to where they start), else ./Base when the
# current folder holds one (in any letter case, or as a link), else the
# user's. A phrase through the launcher lands in that folder's log, and
# besedka-data, started from the same place, names the same folder.
places=$tmp/places
mkdir -p "$places/plain" "$places/lower" "$places/linked" "$places/elsewhere" "$places/named"
for place in plain elsewhere named; do cp -r "$source/data/Base" "$places/$place/Base"; done
cp -r "$source/data/Base" "$places/lower/base"
cp -r "$source/data/Base" "$places/linked/RealBase"
ln -s RealBase "$places/linked/Base"
mkdir -p "$places/empty"
number=0
while IFS='|' read -r start settings arguments expected; do
  number=$((number + 1))
  read -ra variables <<<"$settings"
  read -ra words <<<"$arguments"
  (cd "$places/$start" && printf 'проверка папки %s\n' "$number" |
    env -u BESEDKA_DIR "${variables[@]}" "$moved/bin/besedka-cli" "${words[@]}" >/dev/null 2>&1) ||
    fail "besedka-cli in $start with '$settings $arguments' failed"
  log=$(find -L "$expected" -maxdepth 2 -ipath '*/base/log.tavrin' -print -quit 2>/dev/null)
  "$moved/bin/besedka-data" show "${log:-$expected/Base/Log.Tavrin}" 2>/dev/null |
    grep -qx "USER:     Проверка папки $number." ||
    fail "besedka-cli in $start with '$settings $arguments' did not talk in $expected"
  folder=$(cd "$places/$start" && env -u BESEDKA_DIR "${variables[@]}" \
    "$moved/bin/besedka-data" "${words[@]}" stats 2>&1 | sed -n 's/^Folder //p')
  [ "$(readlink -f -- "$folder")" = "$(readlink -f -- "$expected")" ] ||
    fail "besedka-data in $start with '$settings $arguments' chose '$folder', not $expected"
done <<EOF
plain|||$places/plain
lower|||$places/lower
linked|||$places/linked
plain|BESEDKA_DIR=$places/elsewhere||$places/elsewhere
empty|BESEDKA_DIR=relative||$places/empty/relative
plain||--dir $places/named|$places/named
plain|BESEDKA_DIR=$places/elsewhere|--dir $places/named|$places/named
empty|||$data
EOF

# The window's launcher and the display, with a stand-in for the window that
# tells what it was given: on Wayland it goes through XWayland unless the
# user chose a platform; without any display it points to besedka-cli.
if $gui; then
  stub=$tmp/stub
  cp -a "$moved" "$stub"
  printf '#!/bin/sh\necho "${QT_QPA_PLATFORM:-unset} $PWD"\n' >"$stub/libexec/besedka/besedka"
  while IFS='|' read -r settings expected; do
    read -ra variables <<<"$settings"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${variables[@]}" \
      BESEDKA_DIR="$tmp/window" "$stub/bin/besedka" 2>"$tmp/err.txt") || out="exit $?"
    [ "$out" = "$expected" ] || fail "besedka with '$settings': '$out', expected '$expected'"
  done <<EOF
DISPLAY=:9|unset $tmp/window
WAYLAND_DISPLAY=wayland-9|xcb $tmp/window
WAYLAND_DISPLAY=wayland-9 DISPLAY=:9|xcb $tmp/window
WAYLAND_DISPLAY=wayland-9 QT_QPA_PLATFORM=wayland|wayland $tmp/window
QT_QPA_PLATFORM=offscreen|offscreen $tmp/window
|exit 1
EOF
  [ "$(wc -l <"$tmp/err.txt")" -eq 1 ] && grep -q 'besedka-cli' "$tmp/err.txt" ||
    fail "without a display besedka did not say in one line to run besedka-cli: $(cat "$tmp/err.txt")"
  rm -r "$tmp/window"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BESEDKA_DIR="$tmp/window" \
    "$stub/bin/besedka" 2>/dev/null || true
  [ ! -e "$tmp/window" ] || fail "without a display besedka still made its data folder"
fi

# A tree that lost its program or its starter data says so, once, in words.
broken=$tmp/broken
while IFS='|' read -r missing message; do
  rm -rf "$broken"
  cp -a "$moved" "$broken"
  rm -r "${broken:?}/$missing"
  if BESEDKA_DIR=$tmp/broken-data "$broken/bin/besedka-cli" </dev/null >/dev/null 2>"$tmp/err.txt"; then
    fail "besedka-cli started without $missing"
  fi
  [ "$(wc -l <"$tmp/err.txt")" -eq 1 ] && grep -q "^besedka-cli: $message" "$tmp/err.txt" ||
    fail "without $missing: $(cat "$tmp/err.txt")"
done <<EOF
libexec/besedka/besedka-cli|the program is missing
share/besedka/Base|the starter data are missing
EOF

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "installed, moved and started as a desktop program: all well"
