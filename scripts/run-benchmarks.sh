#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Benchmarks never fail on time.
set -euo pipefail
cd "$(dirname "$0")/.."
for script in bench/*/run.sh; do
  [[ -x $script ]] || continue
  echo "== ${script%/run.sh}"
  "$script"
done
