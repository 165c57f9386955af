#!/usr/bin/env bash
# Measures, for each construct, the deepest nesting the parser reads whole and the smallest stack
# (ulimit -s, in KiB) in which the whole front end gets through that nesting and through far
# deeper input. Usage: tests/stack/measure_stack.sh [path/to/deep_nesting]
set -u
bin=${1:-build/tests/stack/deep_nesting}
"$bin" --depths | while IFS=: read -r name depth; do
  depth=${depth# }
  smallest() {  # the smallest stack in which `deep_nesting name $1` exits 0
    local lo=16 hi=65536
    while (( hi - lo > 8 )); do
      local mid=$(( (lo + hi) / 2 ))
      if (ulimit -s "$mid"; "$bin" "$name" "$1" >/dev/null 2>&1) 2>/dev/null; then hi=$mid; else lo=$mid; fi
    done
    echo "$hi"
  }
  printf '%-22s read whole up to %6s levels; stack %5s KiB at that depth, %5s KiB far beyond\n' \
    "$name" "$depth" "$(smallest "$depth")" "$(smallest 200000)"
done
