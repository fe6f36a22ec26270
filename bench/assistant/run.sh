#!/usr/bin/env bash
# Prints how many sentences per second the assistant's local reader reads on
# one thread, for short sentences, several things in one text and a long text.
# Builds nothing: uses $BUILD_DIR/bin (default: build).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
bin="$BUILD_DIR/bin/assistant_reader_bench"
if [[ ! -x $bin ]]; then
  echo "assistant_reader_bench not built in $BUILD_DIR (cmake --build $BUILD_DIR --target assistant_reader_bench)" >&2
  exit 1
fi
exec "$bin" "$@"
