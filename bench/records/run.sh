#!/usr/bin/env bash
# Prints the time of record lists (a month, a year), the statistics of a year
# and a 10,000-record batch through the service's HTTP API beside the same SQL
# run by the sqlite3 shell on the same database file (100,000 records of one
# user). Builds nothing: uses $BUILD_DIR/bin (default: build).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
bin="$BUILD_DIR/bin/records_bench"
if [[ ! -x $bin ]]; then
  echo "records_bench not built in $BUILD_DIR (cmake --build $BUILD_DIR --target records_bench)" >&2
  exit 1
fi
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed for the direct figures" >&2; exit 1; }
exec "$bin" "$@"
