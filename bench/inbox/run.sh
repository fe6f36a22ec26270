#!/usr/bin/env bash
# Scripting time of the first draw of the inbox tab with 1,000 todos as sticky notes,
# in Chromium against a real local service. Prints figures only; nothing here passes or fails on speed.
# INBOX_PROFILE=1 builds the client unminified and always prints where the script time goes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
service="${VELMORIA_SERVICE_BIN:-$root/build/bin/velmoria-service}"

if [[ ! -x $service ]]; then
  echo "inbox: $service is missing: build velmoria-service first (make build)" >&2
  exit 1
fi
# The client's local service address is fixed to port 3000, so the benchmark needs that port.
if (exec 3<>/dev/tcp/127.0.0.1/3000) 2>/dev/null; then
  echo "inbox: port 3000 is taken (another service or test run?); free it and run again" >&2
  exit 1
fi

out="$(mktemp -d /tmp/velmoria-inbox.XXXXXX)"
trap 'rm -rf "$out"' EXIT
minify=()
[[ ${INBOX_PROFILE:-} == 1 ]] && minify=(--minify false)
(cd "$root/client" && node node_modules/vite/bin/vite.js build --outDir "$out/dist" --emptyOutDir \
  --logLevel error "${minify[@]}")
node "$here/measure.mjs" "$out/dist" "$root/client" "$service"
