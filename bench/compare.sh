#!/usr/bin/env bash
# Side-by-side timings of the front end and of other compilers' front ends on one generated
# program (bench/gen.py writes it in Jix and in C), pinned to one core, with hyperfine; then peak
# resident memory per source byte (/usr/bin/time), on ordinary and on adversarial input.
#
#   bench/compare.sh [--runs N] [--core C] [--warm] [--quick]
#
# --warm first touches the machine's free memory once: on virtual machines whose memory is backed
#        lazily, the first touch of a page costs far more than any later one, and would otherwise
#        fall on whichever tool happens to run first.
# --quick skips the 100 MB input and the adversarial inputs.
# Needs: python3, hyperfine, tcc, gcc, clang, /usr/bin/time (Debian: hyperfine tcc clang time).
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

for tool in python3 hyperfine tcc gcc clang taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (see README, Performance)" >&2; exit 1; }
done
JIX="$BUILD/bench/jix_bench"
PROBE="$BUILD/programs/front_probe"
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
commands=()
names=()
add() { names+=("$1"); commands+=("$2"); }
: > "$DATA/empty.jix"
for st in lex parse check; do add "$st empty" "${PIN[*]} $JIX --stage $st $DATA/empty.jix"; done
for n in p1m p10m; do
  add "floor $n" "${PIN[*]} $FLOOR $DATA/$n.jix"
  add "lex $n" "${PIN[*]} $JIX --stage lex $DATA/$n.jix"
  add "parse $n" "${PIN[*]} $JIX --stage parse $DATA/$n.jix"
  add "check $n" "${PIN[*]} $JIX --stage check $DATA/$n.jix"
done
add "front_probe p10m" "bash -c 'cd $DATA/probe-p10m/run && exec ${PIN[*]} $PROBE >/dev/null'"
add "tcc p10m" "${PIN[*]} tcc -c -o /dev/null $DATA/p10m.c"
add "gcc p10m" "${PIN[*]} gcc -fsyntax-only -w $DATA/p10m.c"
add "clang p10m" "${PIN[*]} clang -fsyntax-only -w $DATA/p10m.c"

args=()
for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
hyperfine -N --style none -w 2 -r "$RUNS" --export-json "$JSON" "${args[@]}" >/dev/null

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
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
data = sys.argv[3]
size = {"p1m": os.path.getsize(os.path.join(data, "p1m.jix")), "p10m": os.path.getsize(os.path.join(data, "p10m.jix"))}
csize = os.path.getsize(os.path.join(data, "p10m.c"))
med = {k: v["median"] for k, v in runs.items()}

print("| run (10 MB program, one core) | median ms | MB/s of its input |")
print("|---|---|---|")
for k in ["floor p10m", "lex p10m", "parse p10m", "check p10m", "front_probe p10m", "tcc p10m", "gcc p10m", "clang p10m"]:
    n = csize if k.split()[0] in ("tcc", "gcc", "clang") else size["p10m"]
    label = {"floor p10m": "read and sum the bytes (floor)", "lex p10m": "jix_bench --stage lex",
             "parse p10m": "jix_bench --stage parse (tokenize+parse)", "check p10m": "jix_bench --stage check",
             "front_probe p10m": "front_probe", "tcc p10m": "tcc -c -o /dev/null (C)",
             "gcc p10m": "gcc -fsyntax-only (C)", "clang p10m": "clang -fsyntax-only (C)"}[k]
    print("| %s | %.1f | %.0f |" % (label, med[k] * 1000, n / med[k] / 1e6))

def rate(k, n):
    return n / med[k]
print()
print("| goal | measured | met |")
print("|---|---|---|")
def goal(text, value, ok):
    print("| %s | %s | %s |" % (text, value, "yes" if ok else "no"))
r = rate("parse p10m", size["p10m"]) / rate("tcc p10m", csize)
goal("tokenize+parse >= 4x tcc -c (MB/s)", "%.1fx" % r, r >= 4)
r = med["parse p10m"] / med["floor p10m"]
goal("tokenize+parse within 5x of the floor", "%.1fx" % r, r <= 5)
r = med["lex p10m"] / med["floor p10m"]
goal("lexer within 3x of the floor", "%.1fx" % r, r <= 3)
r = rate("check p10m", size["p10m"]) / rate("tcc p10m", csize)
goal("analysis >= 2x tcc -c (placeholder analyser)", "%.1fx" % r, r >= 2)
r = rate("check p10m", size["p10m"]) / rate("gcc p10m", csize)
goal("analysis >= 15x gcc -fsyntax-only (placeholder analyser)", "%.1fx" % r, r >= 15)
for st in ("lex", "parse", "check"):
    # Less the time of the same run on an empty file (starting and ending the process).
    base = med[st + " empty"]
    r = (med[st + " p10m"] - base) / (med[st + " p1m"] - base)
    goal("%s linear: 10 MB / 1 MB time, less process start" % st, "%.1fx" % r, 7 <= r <= 13)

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
