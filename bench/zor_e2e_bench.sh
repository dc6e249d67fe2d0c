#!/usr/bin/env bash
# End-to-end open benchmark: launches the real ZorEditor, Geany and SciTE on the same generated
# code page 936 scripts under a virtual display, in the same rounds, and measures from launch until
# the program is loaded and answering: a close request (WM_DELETE_WINDOW) goes to its windows every
# 100 ms until it exits, and a program that loads on its user-interface thread can only act on it
# once the load is done. Also the peak memory (VmHWM) of each process with the file open.
#
# usage: bench/zor_e2e_bench.sh BUILD_DIR [ROUNDS] [SIZES_MB...]     (defaults: 5 rounds, 10 100)
# Needs xvfb-run and, for the peers, the Debian packages geany and scite: when they are missing and
# the script runs as root it installs them with apt-get (nothing else installs them).
set -euo pipefail

build=$(cd "${1:?usage: zor_e2e_bench.sh BUILD_DIR [ROUNDS] [SIZES_MB...]}" && pwd)
rounds=${2:-5}
shift $(( $# >= 2 ? 2 : 1 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100)

zor=$build/src/app/ZorEditor
close=$build/bench/zor_close_request
make_script=$build/bench/zor_make_script
for tool in "$zor" "$close" "$make_script"; do
    [ -x "$tool" ] || { echo "missing $tool: build the project (and its bench targets) first" >&2; exit 2; }
done

if ! command -v geany >/dev/null || ! command -v SciTE >/dev/null; then
    if [ "$(id -u)" = 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q geany scite >/dev/null
    else
        echo "geany and scite are needed (apt-get install geany scite)" >&2
        exit 2
    fi
fi

work=$(mktemp -d /tmp/zor_e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT

for mb in "${sizes[@]}"; do
    "$make_script" "$mb" "$work/npc_script_${mb}MB.txt" >/dev/null
done

# The run itself, inside the virtual display.
cat > "$work/run.sh" <<'RUN'
#!/usr/bin/env bash
set -uo pipefail
work=$1 zor=$2 close=$3 rounds=$4
shift 4
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1

# Each program gets a fresh home, so no earlier session or setting plays a part.
fresh_home() {
    local home=$work/home_$1
    rm -rf "$home"
    mkdir -p "$home/.config/geany"
    mkdir -m 700 "$home/runtime"
    # Geany and SciTE are told the file is GBK, as ZorEditor always reads code page 936.
    printf '[geany]\npref_editor_default_open_encoding=GBK\n' > "$home/.config/geany/geany.conf"
    printf 'code.page=936\ncharacter.set=134\n' > "$home/.SciTEUser.properties"
    # ZorEditor already holds the ".txt" association, as for anyone who answered its first-run
    # question, so the launch is not held up by that question.
    mkdir -p "$home/.local/share/applications"
    printf '[Default Applications]\ntext/plain=zoreditor.desktop;\n' > "$home/.config/mimeapps.list"
    printf '[Desktop Entry]\nType=Application\nName=ZorEditor\nExec="%s" %%f\n' "$zor" \
        > "$home/.local/share/applications/zoreditor.desktop"
    echo "$home"
}

# Prints "seconds peak_kB" for one launch of the command.
measure() {
    local home
    home=$(fresh_home "$1")
    shift
    local start end pid hwm=0 now
    start=$(date +%s%N)
    # A runtime folder of its own, so no instance running elsewhere takes the file over.
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime \
        "$@" >/dev/null 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        now=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$now" ] && [ "$now" -gt "$hwm" ] && hwm=$now
        "$close" "$pid" >/dev/null 2>&1 || true
        sleep 0.1
    done
    end=$(date +%s%N)
    local status=0
    wait "$pid" 2>/dev/null || status=$?
    echo "$(( (end - start) / 1000000 )) $hwm $status"
}

for file in "$@"; do
    for ((r = 1; r <= rounds; r++)); do
        echo "$file ZorEditor $(measure zor "$zor" "$file")"
        echo "$file Geany $(measure geany geany -c "$work/home_geany/.config/geany" -i "$file")"
        echo "$file SciTE $(measure scite SciTE -code.page=936 -character.set=134 "$file")"
    done
done
RUN
chmod +x "$work/run.sh"

files=()
for mb in "${sizes[@]}"; do files+=("$work/npc_script_${mb}MB.txt"); done
echo "load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min), $(nproc) cores"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/run.sh" "$work" "$zor" "$close" "$rounds" "${files[@]}" > "$work/raw.txt"
echo "each launch: file, program, milliseconds, peak kB, exit status"
sed "s|$work/||" "$work/raw.txt"
echo "load after measuring: $(cut -d' ' -f1-3 /proc/loadavg)"

# Medians per file and program, and the targets: ZorEditor ahead of Geany and within 1.5x of SciTE
# on every file, its peak memory on the largest file within 1.1x of SciTE's.
python3 - "$work/raw.txt" "${sizes[@]}" <<'PY'
import statistics, sys, collections, os
raw, sizes = sys.argv[1], sys.argv[2:]
ms, kb = collections.defaultdict(list), collections.defaultdict(list)
failed = collections.Counter()
for line in open(raw):
    path, prog, t, peak, status = line.split()
    if status != "0":  # a launch that failed says nothing about loading
        failed[(os.path.basename(path), prog)] += 1
        continue
    ms[(path, prog)].append(int(t))
    kb[(path, prog)].append(int(peak))
progs = ["ZorEditor", "Geany", "SciTE"]
files = sorted({p for p, _ in ms}, key=lambda p: os.path.getsize(p))
print("\nlaunch with the file -> loaded and answering (close handled), median of the rounds")
print("%-28s %12s %12s %12s" % ("file", *progs))
ok = True
for f in files:
    med = {p: statistics.median(ms[(f, p)]) / 1000 for p in progs}
    print("%-28s %11.2fs %11.2fs %11.2fs" % (os.path.basename(f), *(med[p] for p in progs)))
    ahead = med["ZorEditor"] < med["Geany"]
    near = med["ZorEditor"] <= 1.5 * med["SciTE"]
    ok = ok and ahead and near
    print("  ZorEditor / Geany %.2f (target < 1: %s), ZorEditor / SciTE %.2f (target <= 1.5: %s)" % (
        med["ZorEditor"] / med["Geany"], "PASS" if ahead else "MISS",
        med["ZorEditor"] / med["SciTE"], "PASS" if near else "MISS"))
print("\npeak memory (VmHWM) with the file open, lowest of the rounds")
print("%-28s %12s %12s %12s" % ("file", *progs))
for f in files:
    low = {p: min(kb[(f, p)]) / 1000 for p in progs}
    print("%-28s %10.0fMB %10.0fMB %10.0fMB" % (os.path.basename(f), *(low[p] for p in progs)))
largest = files[-1]
ratio = min(kb[(largest, "ZorEditor")]) / min(kb[(largest, "SciTE")])
print("  %s: ZorEditor / SciTE %.2f (target <= 1.1: %s)" % (os.path.basename(largest), ratio, "PASS" if ratio <= 1.1 else "MISS"))
ok = ok and ratio <= 1.1
for (name, prog), n in sorted(failed.items()):
    print("left out: %d failed launch(es) of %s on %s" % (n, prog, name))
print("\ntargets: %s" % ("PASS" if ok else "MISS"))
PY
