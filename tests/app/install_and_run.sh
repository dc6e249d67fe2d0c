#!/usr/bin/env bash
# Installs the build into a temporary prefix with "cmake --install", checks what was put where,
# then starts the installed program (as the desktop would: through the command on the PATH, its
# packaged entry being the text-file opener) and checks that it runs and keeps its carried files
# in the user's data folder, not in the installed program folder. Last, the README's pre-commit
# hook runs in a fresh repository against the installed command.
# Usage: install_and_run.sh BUILD_FOLDER README
set -euo pipefail
build=$1
readme=$2
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/lib/zoreditor/ZorEditor" ] || fail "no program in lib/zoreditor"
[ -f "$prefix/lib/zoreditor/zoreditor-installed" ] || fail "no install marker"
[ "$(readlink -f "$prefix/bin/zoreditor")" = "$(readlink -f "$prefix/lib/zoreditor/ZorEditor")" ] || fail "bin/zoreditor does not lead to the program"
entry=$prefix/share/applications/zoreditor.desktop
grep -qx 'Exec=zoreditor %f' "$entry" || fail "desktop entry without its Exec line"
grep -qx 'Icon=zoreditor' "$entry" || fail "desktop entry without its icon"
grep -qx 'MimeType=text/plain;' "$entry" || fail "desktop entry without its type"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "desktop entry not valid"; fi
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/zoreditor.png
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}x${size} icon"
done

# The button sounds are a library of the program beside it, loaded on first use: the program itself
# links none of what only they need, and no browser engine at all (the preview is Qt's rich text).
late='libQt6(WebEngine|Quick|Qml|Multimedia)'
library=libzoreditor-sound.so
[ -f "$prefix/lib/zoreditor/$library" ] || fail "no $library beside the program"
! ldd "$prefix/lib/zoreditor/$library" | grep -q 'not found' || fail "$library lacks a library: $(ldd "$prefix/lib/zoreditor/$library" | grep 'not found')"
! ldd "$prefix/lib/zoreditor/ZorEditor" | grep -Eq "$late" || fail "the program links $(ldd "$prefix/lib/zoreditor/ZorEditor" | grep -Eo "$late[^ ]*" | tr '\n' ' ')"

installed_files=$(ls -A "$prefix/lib/zoreditor")

export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="zor.instance.debug=true"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run XDG_DATA_DIRS=$prefix/share PATH=$prefix/bin:$PATH
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME"
# The packaged entry is the opener of text files already, so no start-up question waits.
printf '[Default Applications]\ntext/plain=zoreditor.desktop;\n' > "$XDG_CONFIG_HOME/mimeapps.list"
printf '[@main]\r\n#SAY\r\nhello\r\n' > "$work/npc.txt"
(cd "$work" && exec zoreditor "$work/npc.txt") > "$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 200); do
    grep -q "first instance, listening" "$work/log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/log"; fail "the installed program ended during start-up"; }
    sleep 0.1
done
grep -q "first instance, listening" "$work/log" || { cat "$work/log"; fail "the installed program did not come up (a start-up question?)"; }
! grep -Eq "/$late" "/proc/$pid/maps" || fail "a start maps $(grep -Eo "$late[^ ]*" "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
data=$XDG_DATA_HOME/ZorEditor
for carried in ZOR.chl SCRIPTS.QLV TEMP/tmp.htm; do
    [ -s "$data/$carried" ] || fail "$carried not in the user's data folder"
done
[ "$(ls -A "$prefix/lib/zoreditor")" = "$installed_files" ] || fail "written into the installed program folder: $(ls -A "$prefix/lib/zoreditor")"
[ ! -e "$XDG_DATA_HOME/applications/zoreditor.desktop" ] || fail "a user entry shadows the packaged one"
bash "$(dirname "$0")/precommit_hook.sh" "$prefix/bin" "$readme" > "$work/hook.log" 2>&1 || { cat "$work/hook.log"; fail "the README's pre-commit hook"; }
echo "1 passed, 0 failed"
