#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests and for trying a server book by hand.
#   scripts/pg_cluster.sh start DIR [--tls] [--durable]
#                                     initdb in DIR (created when missing; must be empty) and start
#   scripts/pg_cluster.sh env DIR     print the variables that point clients at it (for eval)
#   scripts/pg_cluster.sh restart DIR restart it (fast: sessions are ended), same settings
#   scripts/pg_cluster.sh stop DIR    stop it and remove DIR
# The server listens on a Unix socket inside DIR, owned by an unprivileged account: the caller
# itself, or, when run as root, the account "postgres" of the Debian package (created as a system
# account when it is missing). The socket folder is private to that account (root reaches it too),
# so the local "trust" login admits nobody else.
# --tls: the server also listens on 127.0.0.1, on a free port, with TLS only and password logins
# (scram-sha-256). A CA and a server certificate for 127.0.0.1 are made in DIR/tls (openssl); the
# superuser gets a random password, kept in the password file DIR/pgpass. KV_PG_CONNECTION then
# goes over TLS with "SSL Mode=verify-full" against DIR/tls/ca.crt.
# Durability is off (fsync, synchronous commit, full-page writes): the cluster is thrown away.
# --durable keeps it on, as a shop runs its server (for measuring writers).
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/15/bin 2>/dev/null || true)
[ -n "$bindir" ] || { echo "pg_cluster: PostgreSQL 15 is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
superuser=kv
port=5432

usage() { echo "usage: $0 start DIR [--tls] [--durable] | env DIR | restart DIR | stop DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
command=$1
dir=$(realpath -m "$2")
shift 2
tls=0
durable=0
for option in "$@"; do
  case "$option" in
    --tls) [ "$command" = start ] || usage; tls=1 ;;
    --durable) [ "$command" = start ] || usage; durable=1 ;;
    *) usage ;;
  esac
done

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
  [ -f "$dir/port" ] && port=$(cat "$dir/port")
  echo "export PGHOST='$dir/socket' PGPORT='$port' PGUSER='$superuser' PGDATABASE='$db'"
  if [ -f "$dir/pgpass" ]; then
    echo "export PGPASSFILE='$dir/pgpass'"
    echo "export KV_PG_CONNECTION='Provider=PostgreSQL;Host=127.0.0.1;Port=$port;Database=$db;User=$superuser;SSL Mode=verify-full;SSL Root Cert=$dir/tls/ca.crt'"
  else
    echo "export KV_PG_CONNECTION='Provider=PostgreSQL;Host=$dir/socket;Port=$port;Database=$db;User=$superuser'"
  fi
}

# A CA and a certificate for 127.0.0.1 signed by it, in DIR/tls; the key readable by the owner only.
make_certificates() {
  local tls=$dir/tls
  mkdir -m 0755 "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Kornval test CA" \
    -keyout "$tls/ca.key" -out "$tls/ca.crt" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$tls/server.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial -days 2 \
    -extfile "$tls/server.ext" -out "$tls/server.crt" 2>/dev/null
  rm -f "$tls/ca.key" "$tls/server.csr" "$tls/server.ext"
  chmod 0600 "$tls/server.key"
  [ "$(id -u)" -eq 0 ] && chown "$owner" "$tls/server.key"
  return 0
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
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
    settings="-c unix_socket_directories='$dir/socket' -c unix_socket_permissions=0700"
    settings+=" -c max_connections=200"
    [ "$durable" -eq 1 ] || settings+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    if [ "$tls" -eq 1 ]; then
      port=$(free_port)
      echo "$port" >"$dir/port"
      make_certificates
      settings+=" -c listen_addresses=127.0.0.1 -c ssl=on -c ssl_cert_file='$dir/tls/server.crt'"
      settings+=" -c ssl_key_file='$dir/tls/server.key' -c password_encryption=scram-sha-256"
      printf 'local all all trust\nhostssl all all 127.0.0.1/32 scram-sha-256\n' | as_owner tee "$dir/data/pg_hba.conf" >/dev/null
    else
      settings+=" -c listen_addresses=''"
    fi
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start -o "$settings -p $port" >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    as_owner "$bindir/createdb" -h "$dir/socket" -p "$port" -U "$superuser" "${KV_PG_DATABASE:-kvtest}"
    if [ "$tls" -eq 1 ]; then
      password=$(openssl rand -hex 16)
      as_owner "$bindir/psql" -q -h "$dir/socket" -p "$port" -U "$superuser" -d postgres -v ON_ERROR_STOP=1 \
        -c "ALTER ROLE $superuser PASSWORD '$password'" >/dev/null
      (umask 077; echo "127.0.0.1:$port:*:$superuser:$password" >"$dir/pgpass")
    fi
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
