#!/usr/bin/env bash
# Starts the desktop app with its embedded local service.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  cat >&2 <<'MSG'
No display found: the desktop app needs a graphical session.
To run it without one, start it under a virtual display:

  xvfb-run -a -s "-screen 0 1920x1080x24" make run

MSG
  exit 1
fi
exec build/bin/velmoria "$@"
