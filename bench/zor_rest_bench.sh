#!/usr/bin/env bash
# Rest benchmark: the real ZorEditor opens a generated code page 936 script that its check has
# findings in (a choice to a label nothing defines), under a virtual display. Once the window
# answers and the process has settled (a second with under 20 ms of processor time, or at most
# SETTLE_SECONDS), it prints the processor time the whole process used over REST_SECONDS with
# nothing pressed (target: about 0), then the milliseconds of keys typed at the top of the script
# and, after a pause in which the check of those keys runs, near its end (target: 30 ms or less).
#
# usage: bench/zor_rest_bench.sh BUILD_DIR [SIZES_MB...]     (defaults: 2 100)
# environment: REST_SECONDS (default 10), SETTLE_SECONDS (default 60), KEYS (default 5)
set -euo pipefail

build=$(cd "${1:?usage: zor_rest_bench.sh BUILD_DIR [SIZES_MB...]}" && pwd)
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2 100)
export REST_SECONDS=${REST_SECONDS:-10} SETTLE_SECONDS=${SETTLE_SECONDS:-60} KEYS=${KEYS:-5}

zor=$build/src/app/ZorEditor
typer=$build/bench/zor_key_latency
make_script=$build/bench/zor_make_script
for tool in "$zor" "$typer" "$make_script"; do
    [ -x "$tool" ] || { echo "missing $tool: build first" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "needs xvfb-run (Debian package xvfb)" >&2; exit 1; }

work=$(mktemp -d /tmp/zor_rest_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
for mb in "${sizes[@]}"; do
    "$make_script" "$mb" "$work/npc_${mb}MB.txt" >/dev/null
    printf '\r\n[@nowhere_caller]\r\n#SAY\r\n<go/@no_such_label>\r\n' >> "$work/npc_${mb}MB.txt"
done

cat > "$work/run.sh" <<'RUN'
#!/usr/bin/env bash
set -uo pipefail
work=$1 zor=$2 typer=$3
shift 3
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1
ticks=$(getconf CLK_TCK)

# Processor time of the whole process (every thread), in milliseconds.
cpu_ms() { awk -v t="$ticks" '{ print int(($14 + $15) * 1000 / t) }' "/proc/$1/stat"; }

for file in "$@"; do
    home=$work/home
    rm -rf "$home"
    mkdir -p "$home/.config" "$home/.local/share/applications"
    mkdir -m 700 "$home/runtime"
    # The ".txt" association is already the program's, so no question holds the start.
    printf '[Default Applications]\ntext/plain=zoreditor.desktop;\n' > "$home/.config/mimeapps.list"
    printf '[Desktop Entry]\nType=Application\nName=ZorEditor\nExec="%s" %%f\n' "$zor" \
        > "$home/.local/share/applications/zoreditor.desktop"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime \
        "$zor" "$file" >/dev/null 2>&1 &
    pid=$!
    until timeout 600 "$typer" "$pid" 0 >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "$file: the program ended"; continue 2; }
        sleep 0.1
    done
    settled=-1
    for ((s = 1; s <= SETTLE_SECONDS; s++)); do
        before=$(cpu_ms "$pid")
        sleep 1
        if (( $(cpu_ms "$pid") - before < 20 )); then settled=$s; break; fi
    done
    before=$(cpu_ms "$pid")
    sleep "$REST_SECONDS"
    rest=$(( $(cpu_ms "$pid") - before ))
    top=$("$typer" "$pid" "$KEYS" x | tr '\n' ' ')
    sleep 3
    end=$("$typer" "$pid" "$KEYS" x end | tr '\n' ' ')
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "$(basename "$file") settled_after_s=$settled rest_cpu_ms=$rest over_s=$REST_SECONDS keys_top_ms=[ ${top}] keys_end_ms=[ ${end}]"
done
RUN
chmod +x "$work/run.sh"

files=()
for mb in "${sizes[@]}"; do files+=("$work/npc_${mb}MB.txt"); done
echo "load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min), $(nproc) cores"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/run.sh" "$work" "$zor" "$typer" "${files[@]}"
