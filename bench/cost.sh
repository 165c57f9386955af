#!/usr/bin/env bash
# The cost table: every cost generator (tests/stress/cost_generators.h, printed by cost_gen) at
# 250 KB and at 1 MB, through `jix_bench --stage check` under /usr/bin/time, one run at a time
# (runs under 2 s three times, the fastest kept), and a markdown table of what each took against the analyser's bounds:
#
#   time     the 1 MB run's wall time is at most 0.5 s;
#   ratio    its front-end time (lex + parse + check, as jix_bench reports them) is at most 5 times
#            the 250 KB run's (judged only when the 1 MB run takes at least 50 ms: below that the
#            ratio is noise);
#   memory   peak resident memory is at most 100 bytes per input byte plus 64 per diagnostic.
#
#   bench/cost.sh [--timeout S] [--mem-gb G] [NAME...]
#
# Each run is capped at S seconds (default 60; TIMEOUT in the table) and G GB of address space
# (default 8; a refused allocation ends the run, FAILED in the table with its exit status). A
# generator whose 250 KB run did not finish is not run at 1 MB. NAMEs pick generators.
# Needs: /usr/bin/time, timeout (Debian: time coreutils).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build"
DATA="$BUILD/cost-data"
TIMEOUT=60
MEM_GB=8
NAMES=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --timeout) TIMEOUT="$2"; shift 2 ;;
    --mem-gb) MEM_GB="$2"; shift 2 ;;
    -*) echo "usage: $0 [--timeout S] [--mem-gb G] [NAME...]" >&2; exit 2 ;;
    *) NAMES+=("$1"); shift ;;
  esac
done

JIX="$BUILD/bench/jix_bench"
GEN="$BUILD/tests/stress/cost_gen"
for bin in "$JIX" "$GEN"; do
  [[ -x "$bin" ]] || { echo "missing: $bin (run make build first)" >&2; exit 1; }
done
command -v /usr/bin/time >/dev/null || { echo "missing: /usr/bin/time (Debian: time)" >&2; exit 1; }
if [[ ${#NAMES[@]} -eq 0 ]]; then
  mapfile -t NAMES < <("$GEN" --list | cut -f1)
fi
mkdir -p "$DATA"

SMALL=$((250 * 1024))
LARGE=$((1024 * 1024))

# once NAME BYTES: one run; sets STATUS (ok, TIMEOUT, FAILED (status N)), INPUT, WALL, RSS_KB,
# DIAGS, STAGE_MS.
once() {
  local file="$DATA/$1.$2.jix" out="$DATA/run.out" err="$DATA/run.err" tm="$DATA/run.time" rc=0
  [[ -s "$file" ]] || "$GEN" "$1" "$2" >"$file"
  INPUT=$(stat -c %s "$file")
  rm -f "$tm"
  ( ulimit -v $((MEM_GB * 1024 * 1024)); timeout "$TIMEOUT" /usr/bin/time -o "$tm" -f '%e %M' \
      "$JIX" --stage check "$file" >"$out" 2>"$err" ) || rc=$?
  WALL=""; RSS_KB=""; DIAGS=""; STAGE_MS=""
  if [[ $rc -eq 124 ]]; then STATUS="TIMEOUT"; return; fi
  [[ -s "$tm" ]] && read -r WALL RSS_KB < <(tail -n 1 "$tm")
  if [[ $rc -ne 0 ]]; then STATUS="FAILED (status $rc)"; return; fi
  STATUS="ok"
  DIAGS=$(awk -F': ' '/diagnostics:/ { n += $2 } END { print n + 0 }' "$out")
  STAGE_MS=$(awk '/^(lex|parse|check): / { ms += $2 } END { printf "%.1f", ms }' "$err")
}

# run NAME BYTES: as once; a run under 2 s is repeated twice more and its fastest times kept
# (the memory of a fresh process comes at varying speed), with the largest peak RSS.
run() {
  once "$1" "$2"
  [[ $STATUS == ok ]] || return 0
  awk -v w="$WALL" 'BEGIN { exit !(w < 2) }' || return 0
  local wall=$WALL rss=$RSS_KB ms=$STAGE_MS
  for _ in 1 2; do
    once "$1" "$2"
    [[ $STATUS == ok ]] || return 0
    wall=$(awk -v a="$wall" -v b="$WALL" 'BEGIN { print (b < a ? b : a) }')
    ms=$(awk -v a="$ms" -v b="$STAGE_MS" 'BEGIN { print (b < a ? b : a) }')
    rss=$(awk -v a="$rss" -v b="$RSS_KB" 'BEGIN { print (b > a ? b : a) }')
  done
  WALL=$wall RSS_KB=$rss STAGE_MS=$ms
}

echo "| generator | size | time s | peak RSS MB | diagnostics | ratio 1MB/250KB | RSS bytes per input byte | broken bound |"
echo "|---|---|---|---|---|---|---|---|"
for name in "${NAMES[@]}"; do
  run "$name" "$SMALL"
  s_status=$STATUS s_input=$INPUT s_wall=$WALL s_rss=$RSS_KB s_diags=$DIAGS s_ms=$STAGE_MS
  if [[ $s_status == ok ]]; then
    run "$name" "$LARGE"
  else
    STATUS="not run"; INPUT=$LARGE; WALL=""; RSS_KB=""; DIAGS=""; STAGE_MS=""
  fi
  l_status=$STATUS l_input=$INPUT l_wall=$WALL l_rss=$RSS_KB l_diags=$DIAGS l_ms=$STAGE_MS

  # One row per size; the ratio and the time bound belong to the 1 MB row.
  row() {  # size status input wall rss diags ratio flags
    local size=$1 status=$2 input=$3 wall=$4 rss=$5 diags=$6 ratio=$7 flags=$8
    if [[ $status != ok ]]; then
      printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$size" "$status" "${rss:+$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')}" "" "$ratio" "" "$flags"
      return
    fi
    local mb per
    mb=$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')
    per=$(awk -v k="$rss" -v b="$input" 'BEGIN { printf "%.1f", k * 1024 / b }')
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$size" "$wall" "$mb" "$diags" "$ratio" "$per" "$flags"
  }
  mem_flag() {  # rss_kb input diags
    awk -v k="$1" -v b="$2" -v d="$3" 'BEGIN { if (k * 1024 > 100 * b + 64 * d) print "memory" }'
  }

  failure_flag() {  # status
    case "$1" in
      TIMEOUT) echo time ;;
      FAILED*) echo failed ;;
    esac
  }
  if [[ $s_status == ok ]]; then
    s_flags=$(mem_flag "$s_rss" "$s_input" "$s_diags")
  else
    s_flags=$(failure_flag "$s_status")
  fi
  row 250KB "$s_status" "$s_input" "$s_wall" "$s_rss" "$s_diags" "" "$s_flags"

  l_flags=() ratio=""
  if [[ $l_status == ok ]]; then
    ratio=$(awk -v a="$l_ms" -v b="$s_ms" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }')
    awk -v w="$l_wall" 'BEGIN { exit !(w > 0.5) }' && l_flags+=(time)
    awk -v a="$l_ms" -v b="$s_ms" 'BEGIN { exit !(a >= 50 && a > 5 * b) }' && l_flags+=(ratio)
    m=$(mem_flag "$l_rss" "$l_input" "$l_diags")
    [[ -n $m ]] && l_flags+=("$m")
  elif [[ $l_status == "not run" ]]; then
    l_flags+=("$s_flags")
  else
    l_flags+=("$(failure_flag "$l_status")")
  fi
  row 1MB "$l_status" "$l_input" "$l_wall" "$l_rss" "$l_diags" "$ratio" "${l_flags[*]:-}"
done
