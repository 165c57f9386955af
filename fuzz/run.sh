#!/bin/sh
# Runs fuzz targets side by side for a given time: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# (default: every target). Per target, under BUILD_DIR/fuzz-work/TARGET: corpus/ (kept between
# runs), artifacts/ (crash-, timeout-, leak-, oom- and slow-unit- files) and fuzz.log.
# FUZZ_MAX_LEN (default 65536) bounds the input length, FUZZ_TIMEOUT (default 10) the seconds one
# input may take before it counts as a hang, FUZZ_FORKS (default 0) runs that many worker
# processes per target that go on after a finding; FUZZ_FLAGS, more libFuzzer flags for every target.
# Exits with status 1 when a run left an artifact.
set -u
build=$1
seconds=$2
shift 2
targets=${*:-tokenize parse check_source analyze}
repo=$(cd "$(dirname "$0")/.." && pwd)
seeds=$build/fuzz-seeds
dict=$build/fuzz-work/jix.dict
mkdir -p "$build/fuzz-work"
python3 "$repo/fuzz/make_seeds.py" "$repo" "$seeds" "$dict" || exit 1

for t in $targets; do
  work=$build/fuzz-work/$t
  mkdir -p "$work/corpus" "$work/artifacts"
  fork=
  if [ "${FUZZ_FORKS:-0}" -gt 0 ]; then
    fork="-fork=$FUZZ_FORKS -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1"
  fi
  # shellcheck disable=SC2086
  "$build/fuzz/${t}_fuzzer" -dict="$dict" -max_total_time="$seconds" -max_len="${FUZZ_MAX_LEN:-65536}" \
    -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" $fork ${FUZZ_FLAGS:-} "$work/corpus" "$seeds" >"$work/fuzz.log" 2>&1 &
done
wait

status=0
for t in $targets; do
  work=$build/fuzz-work/$t
  runs=$(grep -E '^stat::number_of_executed_units|^#[0-9]+' "$work/fuzz.log" | tail -1 | sed -E 's/^stat::number_of_executed_units: *//; s/^#([0-9]+).*/\1/')
  found=$(ls "$work/artifacts" | wc -l)
  echo "$t: ${runs:-?} executions, corpus $(ls "$work/corpus" | wc -l) files, $found artifacts (log: $work/fuzz.log)"
  [ "$found" -eq 0 ] || status=1
done
exit $status
