#!/usr/bin/env bash
# Sets up the machine, builds Besedka and starts it in the user's data folder
# (prepared from data/Base on the first run; see scripts/prepare-data.sh).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
besedka_install_deps
# Standard output belongs to the conversation.
besedka_build build >&2
repo=$PWD
data_dir=$(scripts/prepare-data.sh)
cd "$data_dir"
exec "$repo/build/bin/besedka-cli"
