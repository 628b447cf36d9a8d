#!/usr/bin/env bash
# Makes the Debian package as the README says, from a Release build without
# tests, and checks it: its name, fields and files, lintian, the menu entry
# and the AppStream metadata, and the programs of the package unpacked into
# a folder of their own.
#   packaging/package_test.sh [BUILD_DIR]      (build-pkg/ by default)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-pkg}
app_id=io.github.besedka.Besedka
tmp=$(mktemp -d /tmp/besedka-package-test-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Only the programs the package holds are built, whatever else the tree has.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DBESEDKA_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target besedka besedka-cli besedka-data besedka-server
rm -f "$build"/besedka_*.deb
(cd "$build" && cpack -G DEB >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log" >&2
  exit 1
}

# One package, named for the changelog's newest version.
version=$(sed -n '1s/^besedka (\([^)]*\)).*/\1/p' "$source/packaging/changelog")
deb=$build/besedka_${version}_$(dpkg --print-architecture).deb
debs=("$build"/besedka_*.deb)
[ "${debs[*]}" = "$deb" ] || fail "cpack made ${debs[*]}, not $deb alone"
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; exit 1; }

field() {
  dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = besedka ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the changelog says $version"
for name in Maintainer Section Priority; do
  [ -n "$(field "$name")" ] || fail "no $name field"
done
# A real address and the project's home page, the one the metadata names.
homepage=$(sed -n 's/^ *HOMEPAGE_URL "\([^"]*\)".*/\1/p' "$source/CMakeLists.txt")
[ -n "$homepage" ] || fail "CMakeLists.txt gives the project no HOMEPAGE_URL"
[ "$(field Homepage)" = "$homepage" ] || fail "Homepage: '$(field Homepage)', not $homepage"
field Maintainer | grep -Eq '^[^<>]+ <[^@<> ]+@[^@<> ]+\.[a-z]+>$' ||
  fail "Maintainer is no name and address: $(field Maintainer)"
field Maintainer | grep -Eqv '@(example\.(org|com|net)|localhost)>' ||
  fail "Maintainer is a placeholder: $(field Maintainer)"
grep -q "<url type=\"homepage\">$homepage</url>" "$source/desktop/$app_id.metainfo.xml" ||
  fail "the AppStream metadata's homepage is not $homepage"
# Its screenshot is the picture in docs/, as the home page serves it.
screenshot=$(sed -n 's:.*<image>\(.*\)</image>.*:\1:p' "$source/desktop/$app_id.metainfo.xml")
case $screenshot in
https://raw.githubusercontent.com/*/main/docs/*.png)
  file -b "$source/docs/${screenshot##*/docs/}" | grep -q '^PNG image data' ||
    fail "the screenshot $screenshot is not a PNG in docs/"
  ;;
*) fail "the screenshot is not a picture of docs/ on the home page: $screenshot" ;;
esac
# The dependencies come from the libraries the programs link.
for library in libc6 libstdc++6 libedit2 libqt6core6 libqt6gui6 libqt6widgets6; do
  field Depends | grep -q "\b$library (>= " || fail "Depends lacks $library: $(field Depends)"
done
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(field Recommends)"
[ "$(field Description | wc -l)" -ge 5 ] || fail "the Description has no long part"
grep -q "<release version=\"$version\"" "$source/desktop/$app_id.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"

# The files: exactly these, owned by root, executables 0755 and the rest 0644.
expected=(
  ./usr/bin/besedka ./usr/bin/besedka-cli ./usr/bin/besedka-data ./usr/bin/besedka-server
  ./usr/libexec/besedka/besedka ./usr/libexec/besedka/besedka-cli
  ./usr/libexec/besedka/besedka-server
  ./usr/share/applications/$app_id.desktop
  ./usr/share/metainfo/$app_id.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
  ./usr/share/man/man1/besedka.1.gz ./usr/share/man/man1/besedka-cli.1.gz
  ./usr/share/man/man1/besedka-data.1.gz ./usr/share/man/man1/besedka-server.1.gz
  ./usr/share/man/ru/man1/besedka.1.gz ./usr/share/man/ru/man1/besedka-cli.1.gz
  ./usr/share/man/ru/man1/besedka-data.1.gz ./usr/share/man/ru/man1/besedka-server.1.gz
  ./usr/share/doc/besedka/examples/besedka-server.service
  ./usr/share/locale/ru/LC_MESSAGES/besedka.mo
  ./usr/share/bash-completion/completions/besedka
  ./usr/share/bash-completion/completions/besedka-cli
  ./usr/share/bash-completion/completions/besedka-data
  ./usr/share/bash-completion/completions/besedka-server
  ./usr/share/zsh/vendor-completions/_besedka
  ./usr/share/doc/besedka/copyright ./usr/share/doc/besedka/changelog.gz
)
for file in "$source"/data/Base/*; do
  expected+=("./usr/share/besedka/Base/$(basename "$file")")
done
dpkg-deb -c "$deb" >"$tmp/contents.txt"
diff <(printf '%s\n' "${expected[@]}" | sort) \
  <(awk '$1 !~ /^d/ { print $6 }' "$tmp/contents.txt" | sort) >&2 ||
  fail "the package's files are not the expected ones (< expected, > in the package)"
awk '$2 != "root/root" { print "owner:", $0 }
     $1 ~ /^-/ && $1 != "-rwxr-xr-x" && $1 != "-rw-r--r--" { print "mode:", $0 }
     $6 ~ /\/bin\/|\/libexec\// && $1 ~ /^-/ && $1 != "-rwxr-xr-x" { print "not executable:", $0 }
     $6 !~ /\/bin\/|\/libexec\// && $1 ~ /^-/ && $1 != "-rw-r--r--" { print "executable:", $0 }' \
  "$tmp/contents.txt" >"$tmp/modes.txt"
[ ! -s "$tmp/modes.txt" ] || fail "owners and modes: $(cat "$tmp/modes.txt")"

# Lintian: no error and no warning.
if ! lintian --fail-on error,warning "$deb" >"$tmp/lintian.txt" 2>&1; then
  fail "lintian: $(grep -v 'running with root privileges' "$tmp/lintian.txt")"
fi

# The package unpacked into a folder of its own.
root=$tmp/root
dpkg-deb -x "$deb" "$root"
for program in "$root"/usr/bin/besedka-data "$root"/usr/libexec/besedka/*; do
  file -b "$program" | grep -q ', stripped' || fail "$program is not stripped"
  ! ldd "$program" | grep 'not found' || fail "$program lacks libraries"
done
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$tmp/appstream.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$tmp/appstream.txt")"

export HOME=$tmp/home XDG_DATA_HOME=$tmp/xdg
unset BESEDKA_DIR
mkdir -p "$HOME"
reply=$(cd / && printf 'привет!\n' | "$root/usr/bin/besedka-cli" 2>"$tmp/err.txt") ||
  fail "the unpacked besedka-cli: $(cat "$tmp/err.txt")"
[ "$(printf '%s\n' "$reply" | wc -l)" -eq 1 ] && [ -n "$reply" ] ||
  fail "the unpacked besedka-cli did not answer one line: $reply"
(cd / && "$root/usr/bin/besedka-data" check) >"$tmp/check.txt" 2>&1 ||
  fail "besedka-data check on what the unpacked besedka-cli made: $(cat "$tmp/check.txt")"
# The server's launcher prepares the same folder and answers over HTTP.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd / && exec "$root/usr/bin/besedka-server" --listen "127.0.0.1:$port") >"$tmp/server.txt" 2>&1 &
server=$!
answered=no
for _ in $(seq 100); do
  curl -fsS "http://127.0.0.1:$port/healthz" >/dev/null 2>&1 && { answered=yes; break; }
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ "$answered" = yes ] || fail "the unpacked besedka-server did not answer: $(cat "$tmp/server.txt")"
kill "$server" 2>/dev/null
wait "$server" || fail "the unpacked besedka-server did not stop cleanly: $(cat "$tmp/server.txt")"
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/besedka" 2>"$tmp/err.txt"; then
  fail "the unpacked besedka started without a display"
fi
grep -q besedka-cli "$tmp/err.txt" || fail "the unpacked besedka without a display: $(cat "$tmp/err.txt")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "$(basename "$deb"): built, checked by lintian, unpacked and started: all well"
