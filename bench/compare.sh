#!/usr/bin/env bash
# Side-by-side timings of the front end and of other compilers' front ends on one generated
# program (bench/gen.py writes it in Jix and in C), pinned to one core, in interleaved rounds; then
# peak resident memory per source byte (/usr/bin/time), on ordinary and on adversarial input.
#
#   bench/compare.sh [--runs N] [--core C] [--warm] [--quick]
#
# --warm first touches the machine's free memory once: on virtual machines whose memory is backed
#        lazily, the first touch of a page costs far more than any later one, and would otherwise
#        fall on whichever tool happens to run first.
# --quick skips the 100 MB input and the adversarial inputs.
# Needs: python3, tcc, gcc, clang, taskset, /usr/bin/time (Debian: tcc clang time util-linux).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build"
DATA="$BUILD/bench-data"
RUNS=15
CORE=2
WARM=0
QUICK=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) RUNS="$2"; shift 2 ;;
    --core) CORE="$2"; shift 2 ;;
    --warm) WARM=1; shift ;;
    --quick) QUICK=1; shift ;;
    *) echo "usage: $0 [--runs N] [--core C] [--warm] [--quick]" >&2; exit 2 ;;
  esac
done

for tool in python3 tcc gcc clang taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (see README, Performance)" >&2; exit 1; }
done
JIX="$BUILD/bench/jix_bench"
PROBE="$BUILD/front_probe"
FLOOR="$BUILD/bench/read_sum"
for bin in "$JIX" "$PROBE" "$FLOOR"; do
  [[ -x "$bin" ]] || { echo "missing: $bin (run make build first)" >&2; exit 1; }
done

mkdir -p "$DATA"
gen() {  # size-in-bytes name
  if [[ ! -s "$DATA/$2.jix" || ! -s "$DATA/$2.c" ]]; then
    python3 "$ROOT/bench/gen.py" --size "$1" --seed 1 --jix "$DATA/$2.jix" --c "$DATA/$2.c"
  fi
}
gen 1000000 p1m
gen 10000000 p10m
[[ $QUICK == 1 ]] || gen 100000000 p100m

# front_probe reads ../_selfhost/src/ast.jix: a folder laid out for it, per input size.
for n in p1m p10m; do
  mkdir -p "$DATA/probe-$n/_selfhost/src" "$DATA/probe-$n/run"
  ln -sf "$DATA/$n.jix" "$DATA/probe-$n/_selfhost/src/ast.jix"
done

if [[ $WARM == 1 ]]; then
  echo "warming memory..." >&2
  python3 - <<'PY'
import mmap, os
free = int([l.split()[1] for l in open('/proc/meminfo') if l.startswith('MemAvailable:')][0]) * 1024
n = int(free * 0.8) // (1 << 21) * (1 << 21)
m = mmap.mmap(-1, n)
try:
    m.madvise(mmap.MADV_HUGEPAGE)
except Exception:
    pass
for i in range(0, n, 1 << 21):
    m[i] = 1
m.close()
PY
fi

PIN=(taskset -c "$CORE")
JSON="$DATA/timings.json"
# Interleaved rounds: each round runs every command once, in an order shuffled per round (with a
# fixed seed), so that a drift of the machine's speed, and whatever a run leaves behind for the
# next one (on a virtual machine, memory just given back is slow to get again), fall on every tool
# alike. Medians of the whole-process wall
# times; jix_bench also reports each stage's own time, whose medians show the linearity.
python3 - "$JSON" "$RUNS" "$CORE" "$JIX" "$PROBE" "$FLOOR" "$DATA" <<'PY'
import json, os, random, re, statistics, subprocess, sys, time
out, runs, core, jix, probe, floor, data = sys.argv[1:8]
runs = int(runs)
pin = ["taskset", "-c", core]
cmds = {}
for n in ("p1m", "p10m"):
    f = os.path.join(data, n + ".jix")
    cmds["floor " + n] = (pin + [floor, f], None)
    for st in ("lex", "parse", "check"):
        cmds["%s %s" % (st, n)] = (pin + [jix, "--stage", st, f], None)
cmds["front_probe p10m"] = (pin + [probe], os.path.join(data, "probe-p10m", "run"))
c = os.path.join(data, "p10m.c")
cmds["tcc p10m"] = (pin + ["tcc", "-c", "-o", "/dev/null", c], None)
cmds["gcc p10m"] = (pin + ["gcc", "-fsyntax-only", "-w", c], None)
cmds["clang p10m"] = (pin + ["clang", "-fsyntax-only", "-w", c], None)
wall = {k: [] for k in cmds}
stage = {}
order = list(cmds)
rng = random.Random(1)
for r in range(runs + 1):  # the first round warms the caches and is not counted
    rng.shuffle(order)
    for k in order:
        argv, cwd = cmds[k]
        t = time.perf_counter()
        p = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        dt = time.perf_counter() - t
        if p.returncode != 0:
            sys.exit("failed: %s\n%s" % (" ".join(argv), p.stderr))
        if r == 0:
            continue
        wall[k].append(dt)
        for m in re.finditer(r"^(lex|parse|check): ([0-9.]+) ms", p.stderr, re.M):
            stage.setdefault("%s|%s" % (k, m.group(1)), []).append(float(m.group(2)) / 1000)
json.dump({"wall": {k: statistics.median(v) for k, v in wall.items()},
           "wallMin": {k: min(v) for k, v in wall.items()},
           "stage": {k: statistics.median(v) for k, v in stage.items()}}, open(out, "w"), indent=1)
PY

# Peak resident memory: the whole process, per source byte.
RSS="$DATA/rss.txt"
: > "$RSS"
rss() {  # label file command...
  local label="$1" file="$2"; shift 2
  local kb
  kb=$( /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1 )
  echo "$label $(stat -c %s "$file") $kb" >> "$RSS"
}
rss "lex p10m" "$DATA/p10m.jix" "$JIX" --stage lex "$DATA/p10m.jix"
rss "parse p10m" "$DATA/p10m.jix" "$JIX" --stage parse "$DATA/p10m.jix"
rss "check p10m" "$DATA/p10m.jix" "$JIX" --stage check "$DATA/p10m.jix"
rss "front_probe p10m" "$DATA/p10m.jix" bash -c "cd $DATA/probe-p10m/run && exec $PROBE"
if [[ $QUICK == 0 ]]; then
  rss "parse p100m" "$DATA/p100m.jix" "$JIX" --stage parse "$DATA/p100m.jix"
  python3 - "$DATA" <<'PY'
import os, random, sys
d = sys.argv[1]
n = 10 * 1000 * 1000
for name, byte in (("at", b"@"), ("semi", b";"), ("dollar", b"$")):
    p = os.path.join(d, "adv-%s.jix" % name)
    if not os.path.exists(p):
        open(p, "wb").write(byte * n)
p = os.path.join(d, "adv-random.jix")
if not os.path.exists(p):
    r = random.Random(1)
    open(p, "wb").write(bytes(r.getrandbits(8) for _ in range(n)))
PY
  for a in at semi dollar random; do
    rss "adversarial $a" "$DATA/adv-$a.jix" "$JIX" --stage parse "$DATA/adv-$a.jix"
  done
fi

python3 - "$JSON" "$RSS" "$DATA" <<'PY'
import json, os, sys
timings = json.load(open(sys.argv[1]))
data = sys.argv[3]
size = {"p1m": os.path.getsize(os.path.join(data, "p1m.jix")), "p10m": os.path.getsize(os.path.join(data, "p10m.jix"))}
csize = os.path.getsize(os.path.join(data, "p10m.c"))
med = timings["wall"]
best = timings["wallMin"]
stage = timings["stage"]

print("| run (10 MB program, one core) | median ms | MB/s of its input | fastest ms |")
print("|---|---|---|---|")
for k in ["floor p10m", "lex p10m", "parse p10m", "check p10m", "front_probe p10m", "tcc p10m", "gcc p10m", "clang p10m"]:
    n = csize if k.split()[0] in ("tcc", "gcc", "clang") else size["p10m"]
    label = {"floor p10m": "read and sum the bytes (floor)", "lex p10m": "jix_bench --stage lex",
             "parse p10m": "jix_bench --stage parse (tokenize+parse)", "check p10m": "jix_bench --stage check",
             "front_probe p10m": "front_probe", "tcc p10m": "tcc -c -o /dev/null (C)",
             "gcc p10m": "gcc -fsyntax-only (C)", "clang p10m": "clang -fsyntax-only (C)"}[k]
    print("| %s | %.1f | %.0f | %.1f |" % (label, med[k] * 1000, n / med[k] / 1e6, best[k] * 1000))

def rate(k, n):
    return n / med[k]
print()
print("| goal (ratio of medians; of the fastest runs in brackets) | measured | met |")
print("|---|---|---|")
def goal(text, value, ok):
    print("| %s | %s | %s |" % (text, value, "yes" if ok else "no"))
def ratio(a, b, na=1, nb=1, t=med):
    return (na / t[a]) / (nb / t[b])
r = ratio("parse p10m", "tcc p10m", size["p10m"], csize)
goal("tokenize+parse >= 4x tcc -c (MB/s)", "%.1fx (%.1fx)" % (r, ratio("parse p10m", "tcc p10m", size["p10m"], csize, best)), r >= 4)
r = med["parse p10m"] / med["floor p10m"]
goal("tokenize+parse within 5x of the floor", "%.1fx (%.1fx)" % (r, best["parse p10m"] / best["floor p10m"]), r <= 5)
r = med["lex p10m"] / med["floor p10m"]
goal("lexer within 3x of the floor", "%.1fx (%.1fx)" % (r, best["lex p10m"] / best["floor p10m"]), r <= 3)
r = ratio("check p10m", "tcc p10m", size["p10m"], csize)
goal("analysis (tokenize+parse+analyse) >= 2x tcc -c", "%.1fx (%.1fx)" % (r, ratio("check p10m", "tcc p10m", size["p10m"], csize, best)), r >= 2)
r = ratio("check p10m", "gcc p10m", size["p10m"], csize)
goal("analysis (tokenize+parse+analyse) >= 15x gcc -fsyntax-only", "%.1fx (%.1fx)" % (r, ratio("check p10m", "gcc p10m", size["p10m"], csize, best)), r >= 15)
for st in ("lex", "parse", "check"):
    # The stage's own time as jix_bench reports it (no process start, no reading of the file).
    key = "%s %%s|%s" % (st, st)
    if stage[key % "p1m"] <= 0:
        print("| %s linear | too fast to time (%.1f ms on 10 MB) | - |" % (st, stage[key % "p10m"] * 1000))
        continue
    r = stage[key % "p10m"] / stage[key % "p1m"]
    goal("%s linear: stage time 10 MB / 1 MB" % st, "%.1fx (%.1f / %.1f ms)" % (r, stage[key % "p10m"] * 1000, stage[key % "p1m"] * 1000), 7 <= r <= 13)

print()
print("| peak resident memory | bytes per source byte | bound | met |")
print("|---|---|---|---|")
for line in open(sys.argv[2]):
    parts = line.split()
    label, n, kb = " ".join(parts[:-2]), int(parts[-2]), int(parts[-1])
    per = kb * 1024 / n
    bound = 100 if label.startswith("adversarial") else (24 if label.startswith("check") else 16)
    print("| %s | %.1f | %d | %s |" % (label, per, bound, "yes" if per <= bound else "no"))
PY
