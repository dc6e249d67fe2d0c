#!/usr/bin/env bash
# Installs the Debian 12 packages ZorEditor needs to build, run and test; skips apt when all are present.
set -euo pipefail
PACKAGES=(
  cmake g++ make pkg-config python3
  qt6-base-dev libgl-dev
  libqscintilla2-qt6-dev
  qt6-multimedia-dev
  zlib1g-dev
  libglib2.0-dev
  xvfb xauth x11-apps x11-utils imagemagick
  strace
  libx11-dev libxtst-dev
  fonts-wqy-microhei libfontconfig-dev
  graphviz
  qt6-translations-l10n
  dpkg-dev file desktop-file-utils
  ripgrep
  git clang-format
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
