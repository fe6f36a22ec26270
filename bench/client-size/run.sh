#!/usr/bin/env bash
# Prints the gzip size of everything the sign-in route loads before it is usable.
# Builds the client into a scratch folder, serves it, and records what Chromium fetches.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$(mktemp -d /tmp/velmoria-client-size.XXXXXX)"
trap 'rm -rf "$out"' EXIT
(cd "$root/client" && node node_modules/vite/bin/vite.js build --outDir "$out" --emptyOutDir --logLevel error)
node "$here/measure.mjs" "$out" "$root/client"
