#!/usr/bin/env bash
# Installs the Debian packages the system needs: "serve" (the start command) what building and
# running it takes; "test" (the test command, the default) those and what the tests take besides:
# the PostgreSQL and LDAP servers of the throw-away cluster and directory, the browser, the test
# and benchmark libraries and the checking tools. On a machine with a service manager the server
# packages start servers of their own, which the help desk does not use: serving leaves them out.
# Safe to run again: only what is missing is installed.
set -euo pipefail
WHAT=${1:-test}
SERVE=(
  build-essential cmake ninja-build ccache pkg-config python3
  unixodbc unixodbc-dev libsqliteodbc libsqlite3-dev sqlite3
  odbc-postgresql tdsodbc
  libxml2-dev libxslt1-dev
  libboost-dev libboost-regex-dev libicu-dev
  libssl-dev openssl
  zlib1g-dev
  libhunspell-dev hunspell-en-us
  libpam0g-dev
  libldap2-dev
  libsodium-dev
  libjemalloc-dev
  libcurl4-openssl-dev
)
TEST=(
  clang clang-format
  postgresql postgresql-contrib
  slapd ldap-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  wrk chromium chromium-driver
)
case "$WHAT" in
  serve) PKGS=("${SERVE[@]}") ;;
  test) PKGS=("${SERVE[@]}" "${TEST[@]}") ;;
  *) echo "usage: $0 [serve|test]" >&2; exit 2 ;;
esac

# The process holding one of the package manager's locks, if any ("" when none is held): the
# locks (fcntl or flock) are read from /proc/locks, so nothing is taken to find out.
LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
       /var/cache/apt/archives/lock)
lock_holder() {
  local file dev inode key
  for file in "${LOCKS[@]}"; do
    [ -e "$file" ] || continue
    dev=$(stat -c %d "$file")
    inode=$(stat -c %i "$file")
    key=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$inode")
    awk -v key="$key" '$0 ~ (" " key " ") { for (i = 1; i <= NF; i++) if ($i == key) { print $(i - 1); exit } }' \
      /proc/locks | head -n 1 | grep . && return 0
  done
  return 0
}

# Another installation (a new machine's automatic updates, above all) may hold the locks for a
# while: wait for it, saying so, instead of failing at once.
WAIT=${ORV_PACKAGE_LOCK_WAIT:-900}
wait_for_package_manager() {
  local waited=0 holder
  while holder=$(lock_holder) && [ -n "$holder" ]; do
    if [ "$waited" -eq 0 ]; then
      echo "The package manager is busy with another installation (process $holder" \
           "$(ps -o comm= -p "$holder" 2>/dev/null || true)); waiting up to $((WAIT / 60))" \
           "minutes for it to finish..." >&2
    elif [ $((waited % 60)) -eq 0 ]; then
      echo "...still waiting for the package manager ($((waited / 60)) min)" >&2
    fi
    if [ "$waited" -ge "$WAIT" ]; then
      echo "The package manager is still busy after $((WAIT / 60)) minutes; run this again" \
           "once it has finished." >&2
      exit 1
    fi
    sleep 5
    waited=$((waited + 5))
  done
  [ "$waited" -eq 0 ] || echo "The package manager is free; installing." >&2
}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # apt waits as well, should the locks be taken again between the look and its start.
  APT=(-o "DPkg::Lock::Timeout=$WAIT")
  wait_for_package_manager
  $SUDO apt-get "${APT[@]}" update -q
  wait_for_package_manager
  $SUDO apt-get "${APT[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
