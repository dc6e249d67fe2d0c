#!/usr/bin/env bash
# The README's git pre-commit hook, taken from the README as it stands, run in a fresh repository
# against an installed copy of the program (the command on the PATH from the folder given): a
# commit of good scripts goes in, one that adds a broken script is refused with its finding.
# Usage: precommit_hook.sh BIN_FOLDER README
set -euo pipefail
bin=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$bin/zoreditor" ] || fail "no zoreditor in $bin"
hook=$(awk '/^#!\/bin\/sh$/ { f = 1 } f && /^```/ { exit } f' "$readme")
grep -q 'pre-commit' <<<"$hook" || fail "no pre-commit hook in $readme"

# A terminal without a display, a home of its own, the installed command first on the PATH.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run PATH=$bin:$PATH GIT_CONFIG_NOSYSTEM=1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
repo=$work/scripts
git init -q "$repo"
cd "$repo"
git config user.name tester
git config user.email tester@localhost
printf '%s\n' "$hook" > .git/hooks/pre-commit
chmod +x .git/hooks/pre-commit

# Code page 936 scripts; a name with a blank goes through as one name.
printf '[@main]\r\n#SAY\r\n\xc4\xe3\xba\xc3 <\xc0\xeb\xbf\xaa/@exit>\r\n' > 'npc one.txt'
printf 'not a script, not checked\n' > notes.md
git add 'npc one.txt' notes.md
git commit -q -m good > "$work/good.log" 2>&1 || { cat "$work/good.log"; fail "a good script was refused"; }

printf '[@main]\r\n#SAY\r\n<go/@nowhere>\r\n' > broken.txt
git add broken.txt
if git commit -q -m broken > "$work/broken.log" 2>&1; then fail "a broken script was committed"; fi
grep -q 'broken.txt:3: ' "$work/broken.log" || { cat "$work/broken.log"; fail "the finding was not told"; }
! grep -q 'No such file' "$work/broken.log" || { cat "$work/broken.log"; fail "the hook did not find the command"; }
[ "$(git rev-list --count HEAD)" = 1 ] || fail "the refused commit is there"
echo "1 passed, 0 failed"
