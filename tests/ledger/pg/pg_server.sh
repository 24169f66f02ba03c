#!/usr/bin/env bash
# A throwaway PostgreSQL server for the ledger's tests: `start DIR` makes a cluster in DIR with
# initdb and starts it with pg_ctl, listening on a Unix socket in DIR only (no TCP), with the roles
# the tests use (office, the ledger's owner; clerk1 and clerk2); `stop DIR` stops it and removes
# DIR. The server refuses to run as root, so as root it runs as an unprivileged user (nobody).
set -euo pipefail
what=$1
dir=$2
bin=${TALVEX_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "pg_server.sh: no PostgreSQL server found (bash scripts/install-deps installs Debian's)" >&2
  exit 1
fi
as_server() {
  # From a folder the server's user may enter.
  cd /tmp
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}
case $what in
start)
  # A server left running there by an interrupted run goes first.
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$(id -u)" = 0 ]; then chown nobody:nogroup "$dir"; fi
  as_server "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-locale -N >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # Durability is the operating system's here: a test's server is killed, never its machine.
  as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -c listen_addresses= -p 5432 -c fsync=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  psql -X -q -v ON_ERROR_STOP=1 -d "host=$dir port=5432 user=postgres dbname=postgres" \
    -c "CREATE ROLE office LOGIN CREATEDB" -c "CREATE ROLE clerk1 LOGIN" -c "CREATE ROLE clerk2 LOGIN"
  ;;
restart)
  as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -c listen_addresses= -p 5432 -c fsync=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null
  ;;
kill)
  as_server "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
  ;;
stop)
  if [ -d "$dir/data" ]; then as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true; fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: pg_server.sh start|stop|kill|restart DIR" >&2
  exit 2
  ;;
esac
