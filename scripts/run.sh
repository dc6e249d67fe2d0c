#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the editor (arguments: a file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
exec ./build/src/app/ZorEditor "$@"
