#!/usr/bin/env bash
# Prints the same reads on PostgreSQL beside SQLite. Starts a throwaway
# PostgreSQL cluster unless VELMORIA_TEST_DATABASE_URL names one. Builds
# nothing: uses $BUILD_DIR/bin (default: build).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
bin="$BUILD_DIR/bin/stores_bench"
if [[ ! -x $bin ]]; then
  echo "stores_bench not built in $BUILD_DIR (cmake --build $BUILD_DIR --target stores_bench)" >&2
  exit 1
fi
if [[ -n ${VELMORIA_TEST_DATABASE_URL:-} ]]; then
  exec "$bin" "$@"
fi
exec scripts/with-postgres.sh "$bin" "$@"
