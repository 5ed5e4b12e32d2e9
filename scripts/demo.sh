#!/usr/bin/env bash
# Installs what is missing, builds Tonvale and runs its main job on a built-in example.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release --target tonvale tonvale-gui
build/release/cli/tonvale demo "$@"
