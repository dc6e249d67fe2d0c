#!/usr/bin/env bash
# Starts the real executable on a script file in a real X window (Xvfb), checks that it is still
# running after start-up, and takes a screenshot of the screen into the given folder.
set -euo pipefail
exe=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb   # a real window, whatever the other tests use
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share XDG_RUNTIME_DIR=$work/run
# A runtime folder of its own, so that no other running copy takes the file; and the ".txt"
# association already set, so that no start-up question waits for an answer.
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications"
printf '[Default Applications]\ntext/plain=zoreditor.desktop;\n' > "$XDG_CONFIG_HOME/mimeapps.list"
exec_path=$(realpath "$exe")
exec_path=${exec_path//\\/\\\\\\\\}
exec_path=${exec_path//\"/\\\\\"}
exec_path=${exec_path//\$/\\\\\$}
exec_path=${exec_path//\`/\\\\\`}
exec_path=${exec_path//%/%%}
printf '[Desktop Entry]\nType=Application\nName=ZorEditor\nExec="%s" %%f\n' "$exec_path" \
    > "$XDG_DATA_HOME/applications/zoreditor.desktop"
printf '[@main]\r\n#IF\r\nCHECKLEVEL 30\r\n#SAY\r\n\xc4\xe3\xba\xc3, <$USERNAME>\\\r\n<\xc0\xeb\xbf\xaa/@exit>\r\n' > "$work/npc script.txt"
mkdir -p "$out"
rm -f "$out/zoreditor.png"
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    "$1" "$2" &
    pid=$!
    sleep 5
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "ZorEditor ended during start-up"
        exit 1
    fi
    import -window root "$3"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
' run "$exe" "$work/npc script.txt" "$out/zoreditor.png"
test -s "$out/zoreditor.png"
echo "1 passed, 0 failed"
