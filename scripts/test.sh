#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" "$@"

# The Debian package, made from this same build (nothing is compiled again): what it holds, what it
# depends on, and that apt would install it here.
rm -rf packages
cpack -G DEB -B packages >/dev/null
deb=$(ls packages/zoreditor_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
dpkg-deb --contents "$deb"
apt-get install --simulate --no-install-recommends "$PWD/$deb" | grep -E '^Inst zoreditor'
# The README's pre-commit hook against the package's own files, unpacked where apt would put them.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
echo "== the README's pre-commit hook with the package's command"
bash ../tests/app/precommit_hook.sh "$root/usr/bin" ../README.md

