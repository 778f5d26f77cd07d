#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the running system need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang clang-format
  unixodbc unixodbc-dev libsqliteodbc libsqlite3-dev sqlite3
  odbc-postgresql postgresql postgresql-contrib
  tdsodbc
  libxml2-dev libxslt1-dev
  libboost-dev libboost-regex-dev libicu-dev
  libssl-dev openssl
  zlib1g-dev
  libhunspell-dev hunspell-en-us
  libpam0g-dev
  libldap2-dev slapd ldap-utils
  libsodium-dev
  libjemalloc-dev
  libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  wrk chromium chromium-driver
  python3
)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
