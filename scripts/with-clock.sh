#!/usr/bin/env bash
# Runs a command with the clock of every process it starts set to a chosen instant, in a chosen
# zone: the service, the browser and the test runners all see that instant and time runs on from
# it. Used to check that no suite depends on the hour, the date or the zone it runs in.
#
#   scripts/with-clock.sh '2026-12-31 23:55:00' Asia/Shanghai make test-client
#
# Needs Debian's faketime (installed by scripts/install-deps.sh).
set -euo pipefail
if (($# < 3)); then
  echo "usage: $0 'YYYY-MM-DD HH:MM:SS' ZONE command..." >&2
  exit 2
fi
instant=$1 zone=$2
shift 2
if ! command -v faketime >/dev/null; then
  echo "with-clock: faketime is missing (package faketime)" >&2
  exit 1
fi
# The wall-clock instant is read in the chosen zone.
exec env TZ="$zone" faketime "$instant" "$@"
