#!/usr/bin/env bash
# Sets up the machine, builds Besedka and starts it in the user's data folder.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
besedka_install_deps
besedka_build build
exec build/bin/besedka-data "$@"
