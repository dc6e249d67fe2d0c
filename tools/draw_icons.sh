#!/usr/bin/env bash
# Redraws the pictures in resources/icons/ from tools/draw_icons.cpp.
# Needs g++, pkg-config and the Qt 6 Gui development files.
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 -fPIC -o "$work/draw_icons" tools/draw_icons.cpp \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw_icons" resources/icons
