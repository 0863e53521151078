#!/usr/bin/env bash
# Sets up a fresh Debian machine if needed, builds the game and starts it.
# Extra arguments go to the game: scripts/run.sh --headless --frames 300
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/app/pelmora "$@"
