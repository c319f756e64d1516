#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests and for trying a server book by hand.
#   scripts/pg_cluster.sh start DIR   initdb in DIR (created when missing; must be empty) and start
#   scripts/pg_cluster.sh env DIR     print the variables that point clients at it (for eval)
#   scripts/pg_cluster.sh restart DIR restart it (fast: sessions are ended), same settings
#   scripts/pg_cluster.sh stop DIR    stop it and remove DIR
# The server listens on a Unix socket inside DIR only (no TCP port), owned by an unprivileged
# account: the caller itself, or, when run as root, the account "postgres" of the Debian package
# (created as a system account when it is missing). The socket folder is private to that account
# (root reaches it too), so the local "trust" login admits nobody else.
# Durability is off (fsync, synchronous commit, full-page writes): the cluster is thrown away.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)
[ -n "$bindir" ] || { echo "pg_cluster: PostgreSQL 15 is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
superuser=kv
port=5432

usage() { echo "usage: $0 start|env|restart|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command=$1
dir=$(realpath -m "$2")

# Runs a command as the cluster's account.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id -u "$owner" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$owner"
else
  owner=$(id -un)
fi

print_env() {
  local db=${KV_PG_DATABASE:-kvtest}
  echo "export PGHOST='$dir/socket' PGPORT='$port' PGUSER='$superuser' PGDATABASE='$db'"
  echo "export KV_PG_CONNECTION='Provider=PostgreSQL;Host=$dir/socket;Port=$port;Database=$db;User=$superuser'"
}

case "$command" in
  start)
    mkdir -p "$dir"
    [ -z "$(ls -A "$dir")" ] || { echo "pg_cluster: $dir is not empty" >&2; exit 1; }
    [ "$(id -u)" -eq 0 ] && chown "$owner" "$dir"
    chmod 0700 "$dir"
    as_owner mkdir -m 0700 "$dir/socket"
    # UTF-8 with the C locale: text compares and ILIKE's case folding are those of plain code
    # points and ASCII letters, as on the embedded book.
    as_owner "$bindir/initdb" -D "$dir/data" -U "$superuser" -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start -o \
      "-c listen_addresses='' -c unix_socket_directories='$dir/socket' -c unix_socket_permissions=0700 -p $port \
       -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    as_owner "$bindir/createdb" -h "$dir/socket" -p "$port" -U "$superuser" "${KV_PG_DATABASE:-kvtest}"
    echo "pg_cluster: PostgreSQL 15 running in $dir (socket $dir/socket, port $port, owner $owner)" >&2
    print_env
    ;;
  env)
    [ -f "$dir/data/postmaster.pid" ] || { echo "pg_cluster: no cluster runs in $dir" >&2; exit 1; }
    print_env
    ;;
  restart)
    [ -f "$dir/data/postmaster.pid" ] || { echo "pg_cluster: no cluster runs in $dir" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -m fast restart >/dev/null
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/data" -w -t 60 -m fast stop >/dev/null || true
    fi
    # Only a folder this script laid out is removed.
    if [ -d "$dir/data" ] || [ -d "$dir/socket" ]; then rm -rf "$dir"; else rmdir "$dir" 2>/dev/null || true; fi
    ;;
  *) usage ;;
esac
