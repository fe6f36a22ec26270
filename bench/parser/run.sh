#!/bin/sh
# Sentence-parser throughput in lines per second, next to chrono-node's Chinese parser on the
# same lines in the same run. Prints figures only; nothing here passes or fails on speed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
client=$(cd "$here/../../client" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM

cd "$client"
npx vitest bench --run records/timeParser.bench.ts --outputJson "$out/bench.json"
node "$here/report.mjs" "$out/bench.json"
