#!/usr/bin/env bash
# Starts the real executable on a script file in a real X window (Xvfb), waits until it listens
# for later starts and shows its main window in front, and takes a screenshot of the screen into
# the given folder.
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
# The program says when its instance channel listens (its start is then past the point where a
# second copy could take the file); then its main window, not a question, must come to the top.
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    QT_LOGGING_RULES="zor.instance.debug=true" "$1" "$2" 2>"$4" &
    pid=$!
    ended() {
        echo "ZorEditor ended during start-up:"
        cat "$4"
        exit 1
    }
    # The name of the highest window on the screen that is shown.
    topmost() {
        local id
        for id in $(xwininfo -root -children | sed -n "s/^ *\(0x[0-9a-f]*\) .*/\1/p" | tac); do
            if xwininfo -id "$id" | grep -q "Map State: IsViewable"; then
                xwininfo -id "$id" | sed -n "s/^xwininfo: Window id: 0x[0-9a-f]* \"\(.*\)\"$/\1/p"
                return
            fi
        done
    }
    for _ in $(seq 300); do
        grep -q "listening" "$4" && break
        kill -0 "$pid" 2>/dev/null || ended
        sleep 0.1
    done
    grep -q "listening" "$4" || { echo "ZorEditor did not say that it listens"; exit 1; }
    top=
    for _ in $(seq 300); do
        top=$(topmost)
        [[ $top == "ZorEditor 脚本编辑器"* ]] && break
        kill -0 "$pid" 2>/dev/null || ended
        sleep 0.1
    done
    [[ $top == "ZorEditor 脚本编辑器"* ]] || { echo "the window in front is \"$top\", not the main window"; exit 1; }
    import -window root "$3"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
' run "$exe" "$work/npc script.txt" "$out/zoreditor.png" "$work/log"
test -s "$out/zoreditor.png"
echo "1 passed, 0 failed"
