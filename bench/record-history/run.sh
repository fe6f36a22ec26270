#!/usr/bin/env bash
# A year of 20,000 records: the activity heatmap's computation and the record list's first draw,
# timed in Chromium. Prints figures only; nothing here passes or fails on speed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(mktemp -d /tmp/velmoria-record-history.XXXXXX)"
trap 'rm -rf "$out"' EXIT
(cd "$root/client" && node node_modules/vite/bin/vite.js build --config "$here/vite.config.mjs" --outDir "$out/dist")
node "$here/measure.mjs" "$out/dist" "$root/client"
