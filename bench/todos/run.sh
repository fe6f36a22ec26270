#!/usr/bin/env bash
# Prints the time of one week of todos through the service (HTTP, JSON) beside
# the time of the same storage reads alone. Builds nothing: uses $BUILD_DIR/bin
# (default: build).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
bin="$BUILD_DIR/bin/todos_bench"
if [[ ! -x $bin ]]; then
  echo "todos_bench not built in $BUILD_DIR (cmake --build $BUILD_DIR --target todos_bench)" >&2
  exit 1
fi
exec "$bin" "$@"
