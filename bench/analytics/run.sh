#!/usr/bin/env bash
# The analytics page over a year of 20,000 records: the service reply time of each tab's
# request, and the scripting time of each tab's first draw in Chromium against a real local service.
# Prints figures only.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
service="${VELMORIA_SERVICE_BIN:-$root/build/bin/velmoria-service}"

if [[ ! -x $service ]]; then
  echo "analytics: $service is missing: build velmoria-service first (make build)" >&2
  exit 1
fi
# The client's local service address is fixed to port 3000, so the benchmark needs that port.
if (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null; then
  echo "analytics: port 3000 is taken (another service or test run?); free it and run again" >&2
  exit 1
fi

out="$(mktemp -d /tmp/velmoria-analytics.XXXXXX)"
trap 'rm -rf "$out"' EXIT
minify=()
[[ ${RECORD_PAGE_PROFILE:-} == 1 ]] && minify=(--minify false)
(cd "$root/client" && node node_modules/vite/bin/vite.js build --outDir "$out/dist" --emptyOutDir \
  --logLevel error "${minify[@]}")
node "$here/measure.mjs" "$out/dist" "$root/client" "$service"
