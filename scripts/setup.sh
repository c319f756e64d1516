#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential g++ cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libsqlite3-dev sqlite3
  libpq-dev postgresql-15 postgresql-client-15 openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei
  libclang-rt-14-dev clang-14 valgrind
  python3 python3-matplotlib
  libqt6sql6-sqlite
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
