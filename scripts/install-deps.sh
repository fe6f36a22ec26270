#!/usr/bin/env bash
# Installs what the build and the test suites need and is not there yet.
# Safe to run again: it asks apt only for missing packages and runs `npm ci`
# only when the lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

SYSTEM_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev zlib1g-dev
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libsodium-dev libpq-dev libgumbo-dev postgresql
  libcurl4-openssl-dev python3-aiosmtpd python3-icalendar python3-vobject
  xvfb xauth openbox x11-utils imagemagick poppler-utils unzip libreoffice-writer-nogui fonts-wqy-microhei chromium fonts-noto-cjk fonts-noto-color-emoji faketime
  nodejs npm
)

missing=()
for pkg in "${SYSTEM_PACKAGES[@]}"; do
  # node and npm may come from elsewhere than Debian; only the commands matter.
  if [[ $pkg == nodejs ]] && command -v node >/dev/null; then continue; fi
  if [[ $pkg == npm ]] && command -v npm >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "installing system packages: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)); then
  echo "Node.js 20 or newer is needed for the web client build (found $(node --version))." >&2
  exit 1
fi

# npm ci only when the lock file differs from the one last installed.
stamp=client/node_modules/.velmoria-installed-lock
if [[ ! -f $stamp ]] || ! cmp -s client/package-lock.json "$stamp"; then
  (cd client && npm ci --no-audit --no-fund)
  cp client/package-lock.json "$stamp"
fi

# The end-to-end suite lives outside the client folder but uses its packages.
if [[ ! -e e2e/node_modules ]]; then
  ln -s ../client/node_modules e2e/node_modules
fi
