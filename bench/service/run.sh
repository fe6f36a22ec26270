#!/usr/bin/env bash
# Prints requests per second and p50/p99 latency of the local service
# (/auth/me and a 200-record reply) beside a bare handler returning a constant
# body. Builds nothing: uses $BUILD_DIR/bin (default: build).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
bin="$BUILD_DIR/bin/service_bench"
if [[ ! -x $bin ]]; then
  echo "service_bench not built in $BUILD_DIR (cmake --build $BUILD_DIR --target service_bench)" >&2
  exit 1
fi
exec "$bin" "$@"
