#!/usr/bin/env bash
# A year of 20,000 records and 365 reviews exported as a report PDF and as a ZIP of one file a day,
# in Chromium: wall time and the page's peak memory. Prints figures only; nothing here passes or
# fails on speed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(mktemp -d /tmp/velmoria-exports-bench.XXXXXX)"
trap 'rm -rf "$out"' EXIT
(cd "$root/client" && node node_modules/vite/bin/vite.js build --config "$here/vite.config.mjs" --outDir "$out/dist")
node "$here/measure.mjs" "$out/dist" "$root/client"
