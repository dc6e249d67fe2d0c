#!/usr/bin/env bash
# Configures and builds everything (program, tests, benchmark) into ./build.
# ZOR_WERROR=ON makes warnings errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_WERROR="${ZOR_WERROR:-OFF}" >/dev/null
cmake --build build -j "$(nproc)"
