#!/usr/bin/env bash
# Runs atspi_test.py against the built window in a fresh data folder, inside
# its own X server (Xvfb) and D-Bus session, where the AT-SPI bus starts on
# demand. Exit 77 (skipped) when the AT-SPI client or those servers are
# missing: Debian's at-spi2-core, python3-pyatspi, xvfb, dbus.
#   atspi_test.sh BESEDKA_BINARY SOURCE_DIR
set -euo pipefail
binary=$1
source_dir=$2
# Debian's Python, where python3-pyatspi lives, whatever python3 is first.
python=/usr/bin/python3
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi missing"; exit 77; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$source_dir/scripts/prepare-data.sh" "$folder" >/dev/null
export HOME=$folder XDG_RUNTIME_DIR=$folder
xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- "$python" "$source_dir/window/atspi_test.py" "$binary" "$folder"
