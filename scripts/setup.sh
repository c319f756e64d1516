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
  libclang-rt-14-dev clang-14 clang-format-14 valgrind
  python3 python3-matplotlib
  libqt6sql6-sqlite
  locales
)

# The tests run the stock-limit dialog under a comma-decimal locale too.
comma_locale=de_DE.UTF-8
has_comma_locale() { locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; }

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && has_comma_locale && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# locale-gen builds every locale named in /etc/locale.gen.
if ! has_comma_locale; then
  echo "setup: generating the locale $comma_locale" >&2
  grep -qx "$comma_locale UTF-8" /etc/locale.gen 2>/dev/null ||
    echo "$comma_locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen >/dev/null
fi
