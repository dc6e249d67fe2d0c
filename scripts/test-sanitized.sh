#!/usr/bin/env bash
# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer (into ./build-sanitized,
# benchmarks left out) and run headless; arguments go to ctest (e.g. --schedule-random, -R name).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE=address,undefined \
    -DZOR_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitized -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Leaks are not looked for: Qt, fontconfig and the sound backend keep their caches to the end.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
cd build-sanitized
ctest --output-on-failure -j "$(nproc)" "$@"
