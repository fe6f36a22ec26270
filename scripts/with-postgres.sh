#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster: made with initdb in a
# temporary folder, listening on 127.0.0.1 only, removed afterwards. The
# command finds it in VELMORIA_TEST_DATABASE_URL (a maintenance database;
# each test makes and drops its own database there). PostgreSQL refuses to run
# as root, so under root (CI) the cluster runs as the unprivileged `nobody`.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [[ -z $bindir || ! -x $bindir/initdb ]]; then
  echo "with-postgres: PostgreSQL's server programs are missing (package postgresql)" >&2
  exit 1
fi

dir=$(mktemp -d /tmp/velmoria-pg-XXXXXX)
as_owner=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody "$dir"
  as_owner=(runuser -u nobody --)
fi

cleanup() {
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT

"${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U velmoria -A trust -E UTF8 --locale=C.UTF-8 \
  --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }

# A free port: try a few at random rather than racing a probe.
started=no
for _ in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 30000))
  if "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
    start >/dev/null 2>&1; then
    started=yes
    break
  fi
done
if [[ $started != yes ]]; then
  echo "with-postgres: the test cluster did not start" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
fi

export VELMORIA_TEST_DATABASE_URL="postgresql://velmoria@127.0.0.1:$port/postgres"
"$@"
