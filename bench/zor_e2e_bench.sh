#!/usr/bin/env bash
# End-to-end open benchmark: launches the real ZorEditor, Geany and SciTE on the same generated
# code page 936 scripts under a virtual display, in the same rounds, and measures from launch until
# the program is loaded and answering: a close request (WM_DELETE_WINDOW) goes to its windows every
# 20 ms until it exits, and a program that loads on its user-interface thread can only act on it
# once the load is done. Also the peak memory and processor time of each process with the file
# open, the memory split into the editing component's floor and the program's own part, the launch
# without a file, and a script whose bytes sit on one very long line: time until the window
# answers, and keys typed into it.
#
# usage: bench/zor_e2e_bench.sh BUILD_DIR [ROUNDS] [SIZES_MB...]     (defaults: 5 rounds, 10 100)
# environment: LONG_LINE_MB (default 50; 0 leaves the long line out), LONG_LINE_ROUNDS (default 1),
#              KEYS (keys typed per long-line launch, default 3)
# Needs xvfb-run and, for the peers, the Debian packages geany and scite: when they are missing and
# the script runs as root it installs them with apt-get (nothing else installs them).
set -euo pipefail

build=$(cd "${1:?usage: zor_e2e_bench.sh BUILD_DIR [ROUNDS] [SIZES_MB...]}" && pwd)
rounds=${2:-5}
shift $(( $# >= 2 ? 2 : 1 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100)
long_mb=${LONG_LINE_MB:-50}
long_rounds=${LONG_LINE_ROUNDS:-1}
keys=${KEYS:-3}

zor=$build/src/app/ZorEditor
close=$build/bench/zor_close_request
typer=$build/bench/zor_key_latency
make_script=$build/bench/zor_make_script
zor_bench=$build/bench/zor_bench
for tool in "$zor" "$close" "$typer" "$make_script" "$zor_bench"; do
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
long=""
if [ "$long_mb" != 0 ]; then
    # The same script with its line ends made blanks: every byte on one line, as in generated data.
    long=$work/one_line_${long_mb}MB.txt
    "$make_script" "$long_mb" "$work/lines.txt" >/dev/null
    tr '\r\n' '  ' < "$work/lines.txt" > "$long"
    rm "$work/lines.txt"
fi

# The run itself, inside the virtual display.
cat > "$work/run.sh" <<'RUN'
#!/usr/bin/env bash
set -uo pipefail
work=$1 zor=$2 close=$3 typer=$4 rounds=$5 long=$6 long_rounds=$7 keys=$8
shift 8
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

launch() {
    local home=$1
    shift
    # A runtime folder of its own, so no instance running elsewhere takes the file over.
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/runtime \
        "$@" >/dev/null 2>&1 &
}

# Prints "milliseconds peak_kB exit_status processor_ms" for one launch of the command until it has
# closed. The launch is waited for with wait4, whose resource use gives the exact peak (ru_maxrss,
# which a look at /proc every 100 ms misses when the program loads and exits between two looks) and
# the processor time of the whole process (user and system, all threads).
measure() {
    local home
    home=$(fresh_home "$1")
    shift
    python3 - "$home" "$close" "$@" <<'PY'
import os, subprocess, sys, time
home, close, *cmd = sys.argv[1:]
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
           XDG_RUNTIME_DIR=home + "/runtime")
quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def launch():
    errors = open(home + "/stderr.txt", "w+")
    start = time.monotonic()
    program = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=errors)
    asked = 0.0
    while True:
        pid, status, usage = os.wait4(program.pid, os.WNOHANG)
        if pid:
            break
        # The request every 20 ms, the exit looked for every 5 ms: a start that takes a few
        # hundred milliseconds is told apart from another by more than the steps of the request.
        if time.monotonic() - asked >= 0.02:
            asked = time.monotonic()
            subprocess.run([close, str(program.pid)], **quiet)
        time.sleep(0.005)
    end = time.monotonic()
    errors.seek(0)
    return start, end, status, usage, errors.read()


# Now and then the virtual display turns a connection away while the close requests come and go;
# such a launch measured nothing and is made again (a program failing any other way is reported).
for attempt in range(3):
    start, end, status, usage, said = launch()
    if status == 0 or not ("connect to display" in said or "cannot open display" in said):
        break
code = os.waitstatus_to_exitcode(status)
print("%d %d %d %d" % ((end - start) * 1000, usage.ru_maxrss, code if code >= 0 else 128 - code,
                       (usage.ru_utime + usage.ru_stime) * 1000))
PY
}

# Prints "milliseconds_until_answering peak_kB key_ms..." for one launch: the time until its window
# answers (twice, 300 ms apart), then each typed key until answered; the process is then ended.
type_into() {
    local home
    home=$(fresh_home "$1")
    shift
    local start answered pid times
    start=$(date +%s%N)
    launch "$home" "$@"
    pid=$!
    until timeout 1200 "$typer" "$pid" 0 >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "0 0 failed"; return; }
        sleep 0.1
    done
    answered=$(date +%s%N)
    times=$("$typer" "$pid" "$keys" | tr '\n' ' ')
    local hwm
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "$(( (answered - start) / 1000000 )) $hwm ${times:-failed}"
}

geany_conf() { echo "$work/home_geany/.config/geany"; }
for ((r = 1; r <= rounds; r++)); do
    for file in "$@"; do
        echo "open $file ZorEditor $(measure zor "$zor" "$file")"
        echo "open $file Geany $(measure geany geany -c "$(geany_conf)" -i "$file")"
        echo "open $file SciTE $(measure scite SciTE -code.page=936 -character.set=134 "$file")"
    done
    echo "open none ZorEditor $(measure zor "$zor")"
    echo "open none Geany $(measure geany geany -c "$(geany_conf)" -i)"
    echo "open none SciTE $(measure scite SciTE -code.page=936 -character.set=134)"
done
if [ -n "$long" ]; then
    for ((r = 1; r <= long_rounds; r++)); do
        echo "keys $long ZorEditor $(type_into zor "$zor" "$long")"
        echo "keys $long Geany $(type_into geany geany -c "$(geany_conf)" -i "$long")"
        echo "keys $long SciTE $(type_into scite SciTE -code.page=936 -character.set=134 "$long")"
    done
fi
RUN
chmod +x "$work/run.sh"

files=()
for mb in "${sizes[@]}"; do files+=("$work/npc_script_${mb}MB.txt"); done
echo "load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min), $(nproc) cores"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/run.sh" "$work" "$zor" "$close" "$typer" "$rounds" "$long" \
    "$long_rounds" "$keys" "${files[@]}" > "$work/raw.txt"
echo "each launch: what, file, program, milliseconds, peak kB, then exit status and processor milliseconds, or key milliseconds"
sed "s|$work/||g" "$work/raw.txt"
echo "load after measuring: $(cut -d' ' -f1-3 /proc/loadavg)"

# The editing component's own floor for each file: what it keeps for the document (text, styles,
# line index), measured by zor_bench in a fresh process.
for f in "${files[@]}"; do
    floor=$(QT_QPA_PLATFORM=offscreen "$zor_bench" --child-insert "$f" 2>/dev/null | awk '$1 == "retained" {print $2}')
    echo "$f $floor" >> "$work/floor.txt"
done

python3 - "$work/raw.txt" "$work/floor.txt" <<'PY'
import statistics, sys, collections, os
raw, floors = sys.argv[1], sys.argv[2]
ms, kb, cpu = collections.defaultdict(list), collections.defaultdict(list), collections.defaultdict(list)
keyruns = collections.defaultdict(list)
failed = collections.Counter()
floor = {}
for line in open(floors):
    path, value = line.split()
    floor[path] = int(value)
for line in open(raw):
    what, path, prog, *rest = line.split()
    if what == "keys":
        if "failed" in rest or len(rest) < 3:
            failed[(os.path.basename(path), prog)] += 1
            continue
        keyruns[(path, prog)].append((int(rest[0]), int(rest[1]), [float(k) for k in rest[2:]]))
        continue
    t, peak, status, cpu_ms = rest
    if status != "0":  # a launch that failed says nothing about loading
        failed[(os.path.basename(path), prog)] += 1
        continue
    ms[(path, prog)].append(int(t))
    kb[(path, prog)].append(int(peak))
    cpu[(path, prog)].append(int(cpu_ms))

progs = ["ZorEditor", "Geany", "SciTE"]
ok = True
def verdict(good):
    global ok
    ok = ok and good
    return "PASS" if good else "MISS"

files = sorted({p for p, _ in ms if p != "none"}, key=lambda p: os.path.getsize(p))
print("\nlaunch with the file -> loaded and answering (close handled), median of the rounds")
print("%-28s %12s %12s %12s" % ("file", *progs))
for f in files + ["none"]:
    med = {p: statistics.median(ms[(f, p)]) / 1000 for p in progs}
    name = "no file (start alone)" if f == "none" else os.path.basename(f)
    print("%-28s %11.2fs %11.2fs %11.2fs" % (name, *(med[p] for p in progs)))
    proc = {p: statistics.median(cpu[(f, p)]) / 1000 for p in progs}
    print("%-28s %11.2fs %11.2fs %11.2fs   (ZorEditor / SciTE %.2f)" % (
        "  processor time (user+sys)", *(proc[p] for p in progs), proc["ZorEditor"] / proc["SciTE"]))
    if f == "none":
        fastest = med["ZorEditor"] <= min(med["Geany"], med["SciTE"])
        print("  ZorEditor fastest to start: %s (/ Geany %.2f, / SciTE %.2f)" % (
            verdict(fastest), med["ZorEditor"] / med["Geany"], med["ZorEditor"] / med["SciTE"]))
    else:
        print("  ZorEditor / Geany %.2f (target < 1: %s), ZorEditor / SciTE %.2f (target <= 1.0: %s)" % (
            med["ZorEditor"] / med["Geany"], verdict(med["ZorEditor"] < med["Geany"]),
            med["ZorEditor"] / med["SciTE"], verdict(med["ZorEditor"] <= med["SciTE"])))

MB = 1e6
print("\npeak memory (maximum resident set) with the file open, lowest of the rounds; own part = peak minus what the")
print("document itself takes: the component floor (zor_bench) for ZorEditor, the file's bytes x 2 for SciTE")
print("%-28s %9s %9s %9s %9s %9s %9s %9s" % ("file", "Zor peak", "floor", "Zor own", "SciTE", "SciTE own", "own/own", "peak/peak"))
for f in files:
    zor = min(kb[(f, "ZorEditor")]) * 1000
    scite = min(kb[(f, "SciTE")]) * 1000
    zor_own = zor - floor[f]
    scite_own = scite - 2 * os.path.getsize(f)
    print("%-28s %8.0fM %8.0fM %8.0fM %8.0fM %8.0fM %9.2f %9.2f" % (
        os.path.basename(f), zor / MB, floor[f] / MB, zor_own / MB, scite / MB, scite_own / MB,
        zor_own / scite_own, zor / scite))
    print("  own part <= SciTE's own: %s; peak <= 1.2x SciTE's: %s; Geany's peak %.0f MB" % (
        verdict(zor_own <= scite_own), verdict(zor <= 1.2 * scite), min(kb[(f, "Geany")]) / 1000))

for f in sorted({p for p, _ in keyruns}):
    print("\n%s (one line of %.1f MB): launch -> answering, and each key typed at the caret -> answered"
          % (os.path.basename(f), os.path.getsize(f) / MB))
    print("%-12s %14s %14s %14s %10s" % ("program", "answering", "key median", "key max", "peak"))
    fig = {}
    for p in progs:
        runs = keyruns.get((f, p), [])
        if not runs:
            print("%-12s %14s" % (p, "failed"))
            continue
        answering = statistics.median(r[0] for r in runs) / 1000
        allkeys = [k for r in runs for k in r[2]]
        fig[p] = (answering, statistics.median(allkeys))
        print("%-12s %13.2fs %12.1fms %12.1fms %9.0fM" % (p, answering, statistics.median(allkeys), max(allkeys),
                                                       min(r[1] for r in runs) / 1000))
    if "ZorEditor" in fig and "SciTE" in fig:
        print("  ZorEditor / SciTE: answering %.3f (target <= 1: %s), per key %.3f (target <= 1: %s)" % (
            fig["ZorEditor"][0] / fig["SciTE"][0], verdict(fig["ZorEditor"][0] <= fig["SciTE"][0]),
            fig["ZorEditor"][1] / fig["SciTE"][1], verdict(fig["ZorEditor"][1] <= fig["SciTE"][1])))

for (name, prog), n in sorted(failed.items()):
    print("left out: %d failed launch(es) of %s on %s" % (n, prog, name))
print("\ntargets: %s" % ("PASS" if ok else "MISS"))
PY
