#!/usr/bin/env bash
# Sets up the machine, builds Besedka and starts it in the user's data folder
# (prepared from data/Base on the first run; see scripts/prepare-data.sh).
# With a desktop it opens the window; without one it says how to talk in the
# terminal instead. `./run.sh --cli` always starts the terminal front-end.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
besedka_install_deps "${BESEDKA_RUN_PACKAGES[@]}" >&2
# Standard output belongs to the conversation. The programs only: no tests.
besedka_build build -DBUILD_TESTING=OFF >&2
repo=$PWD
data_dir=$(scripts/prepare-data.sh)
cd "$data_dir"

if [ "${1:-}" = "--cli" ]; then
  exec "$repo/build/bin/besedka-cli"
fi
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Wayland ignores where a window asks to be; through XWayland the window can
  # place itself and shake.
  echo "Wayland session: starting the window through XWayland (QT_QPA_PLATFORM=xcb)." >&2
  export QT_QPA_PLATFORM=xcb
elif [ -z "${DISPLAY:-}" ]; then
  echo "No display to open the window on. To talk in this terminal, run:" >&2
  echo "  ./run.sh --cli      (or: cd \"$data_dir\" && \"$repo/build/bin/besedka-cli\")" >&2
  exit 1
fi
exec "$repo/build/bin/besedka"
