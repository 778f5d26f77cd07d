#!/usr/bin/env bash
# Starts a throw-away LDAP directory (slapd) in a temporary folder for the tests, with a
# people branch of posix accounts (more than one search page of them) and a read-only bind
# account. Source it: it exports ORV_TEST_LDAP_URI, ORV_TEST_LDAP_BASE, ORV_TEST_LDAP_BINDDN and
# ORV_TEST_LDAP_PASSWORD and stops slapd on exit (after any exit handler set before).
# Usage: source scripts/ldap-temp.sh
if [ ! -x /usr/sbin/slapd ] || ! command -v ldapadd >/dev/null; then
  echo "ldap-temp: slapd or ldap-utils not installed; LDAP tests will be skipped" >&2
  return 0 2>/dev/null || exit 0
fi
ORV_LDAP_DIR=$(mktemp -d /tmp/orv-ldap.XXXXXX)
ORV_LDAP_PORT=${ORV_LDAP_PORT:-53890}
while (echo >/dev/tcp/127.0.0.1/$ORV_LDAP_PORT) 2>/dev/null; do ORV_LDAP_PORT=$((ORV_LDAP_PORT + 1)); done
base="dc=tidewell,dc=test"
mkdir -p "$ORV_LDAP_DIR/data"
cat >"$ORV_LDAP_DIR/slapd.conf" <<EOF
include /etc/ldap/schema/core.schema
include /etc/ldap/schema/cosine.schema
include /etc/ldap/schema/nis.schema
include /etc/ldap/schema/inetorgperson.schema
modulepath /usr/lib/ldap
moduleload back_mdb
moduleload ppolicy
pidfile $ORV_LDAP_DIR/slapd.pid
sizelimit unlimited
database mdb
maxsize 104857600
suffix "$base"
rootdn "cn=admin,$base"
rootpw admin-secret
directory $ORV_LDAP_DIR/data
access to attrs=userPassword by anonymous auth by * none
access to * by dn.exact="cn=reader,$base" read by * none
overlay ppolicy
EOF
# The script is sourced under "set -e": nothing here may end the caller. slapd stays in the
# foreground ("-d none", in the background of this shell), so that its reasons for failing reach
# its log rather than the system log, and a slapd that ends before it listens is seen as such.
/usr/sbin/slapd -d none -f "$ORV_LDAP_DIR/slapd.conf" -h "ldap://127.0.0.1:$ORV_LDAP_PORT/" \
  >"$ORV_LDAP_DIR/slapd.log" 2>&1 &
orv_ldap_pid=$!
orv_ldap_listening=0
for _ in $(seq 50); do
  if (echo >/dev/tcp/127.0.0.1/$ORV_LDAP_PORT) 2>/dev/null; then
    orv_ldap_listening=1
    break
  fi
  kill -0 "$orv_ldap_pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$orv_ldap_listening" != 1 ]; then
  # slapd's lines begin with a time stamp and a thread id; its version banner tells nothing.
  orv_ldap_why=$(sed -E 's/^[0-9a-f]+\.[0-9a-f]+ 0x[0-9a-f]+ //' "$ORV_LDAP_DIR/slapd.log" |
    grep -v -e '^@(#)' -e '^[[:space:]]' -e 'slapd stopped' -e 'connections_destroy' | tail -n 3 || true)
  echo "ldap-temp: slapd did not start on port $ORV_LDAP_PORT: ${orv_ldap_why:-no reason given}; LDAP tests will be skipped" >&2
  kill "$orv_ldap_pid" 2>/dev/null || true
  rm -rf "$ORV_LDAP_DIR"
  return 0 2>/dev/null || exit 0
fi
{
  printf 'dn: %s\nobjectClass: dcObject\nobjectClass: organization\ndc: tidewell\no: Tidewell\n\n' "$base"
  printf 'dn: cn=reader,%s\nobjectClass: organizationalRole\nobjectClass: simpleSecurityObject\ncn: reader\nuserPassword: reader-secret\n\n' "$base"
  printf 'dn: ou=people,%s\nobjectClass: organizationalUnit\nou: people\n\n' "$base"
  # Accounts in this order: Ann, Bob (no logins: nologin shell), Carl, Dora, Eve, then u0001 ...
  # u1001.
  printf 'dn: uid=ann,ou=people,%s\nobjectClass: inetOrgPerson\nobjectClass: posixAccount\nuid: ann\ncn: Ann Archer\nsn: Archer\ndisplayName: Ann Archer\ndescription: Front desk\nuidNumber: 2001\ngidNumber: 2001\nhomeDirectory: /home/ann\nloginShell: /bin/bash\n\n' "$base"
  printf 'dn: uid=bob,ou=people,%s\nobjectClass: inetOrgPerson\nobjectClass: posixAccount\nuid: bob\ncn: Bob Baker\nsn: Baker\nuidNumber: 2002\ngidNumber: 2002\nhomeDirectory: /home/bob\nloginShell: /usr/sbin/nologin\n\n' "$base"
  # Carl's account expired (shadow), Dora is locked out (password policy), Eve expires later.
  printf 'dn: uid=carl,ou=people,%s\nobjectClass: inetOrgPerson\nobjectClass: posixAccount\nobjectClass: shadowAccount\nuid: carl\ncn: Carl Cole\nsn: Cole\nuidNumber: 2003\ngidNumber: 2003\nhomeDirectory: /home/carl\nloginShell: /bin/bash\nshadowExpire: 1\n\n' "$base"
  printf 'dn: uid=dora,ou=people,%s\nobjectClass: inetOrgPerson\nobjectClass: posixAccount\nuid: dora\ncn: Dora Dunn\nsn: Dunn\nuidNumber: 2004\ngidNumber: 2004\nhomeDirectory: /home/dora\nloginShell: /bin/bash\npwdAccountLockedTime: 000001010000Z\n\n' "$base"
  printf 'dn: uid=eve,ou=people,%s\nobjectClass: inetOrgPerson\nobjectClass: posixAccount\nobjectClass: shadowAccount\nuid: eve\ncn: Eve Ely\nsn: Ely\nuidNumber: 2005\ngidNumber: 2005\nhomeDirectory: /home/eve\nloginShell: /bin/bash\nshadowExpire: 99999\n\n' "$base"
  for i in $(seq -f '%04g' 1 1001); do
    printf 'dn: uid=u%s,ou=people,%s\nobjectClass: inetOrgPerson\nobjectClass: posixAccount\nuid: u%s\ncn: User %s\nsn: %s\nuidNumber: %d\ngidNumber: 3000\nhomeDirectory: /home/u%s\n\n' \
      "$i" "$base" "$i" "$i" "$i" "$((3000 + 10#$i))" "$i"
  done
} >"$ORV_LDAP_DIR/people.ldif"
if ! ldapadd -x -H "ldap://127.0.0.1:$ORV_LDAP_PORT/" -D "cn=admin,$base" -w admin-secret \
    -f "$ORV_LDAP_DIR/people.ldif" >"$ORV_LDAP_DIR/ldapadd.log" 2>&1; then
  echo "ldap-temp: slapd refused the test data: $(tail -n 3 "$ORV_LDAP_DIR/ldapadd.log"); LDAP tests will be skipped" >&2
  kill "$orv_ldap_pid" 2>/dev/null || true
  rm -rf "$ORV_LDAP_DIR"
  return 0 2>/dev/null || exit 0
fi
export ORV_TEST_LDAP_URI="ldap://127.0.0.1:$ORV_LDAP_PORT/"
export ORV_TEST_LDAP_BASE="ou=people,$base"
export ORV_TEST_LDAP_BINDDN="cn=reader,$base"
export ORV_TEST_LDAP_PASSWORD="reader-secret"
orv_ldap_stop() {
  kill "$orv_ldap_pid" 2>/dev/null || true
  sleep 0.2
  rm -rf "$ORV_LDAP_DIR"
}
orv_ldap_previous_exit=$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/")
trap "orv_ldap_stop; ${orv_ldap_previous_exit}" EXIT
echo "ldap-temp: slapd running on port $ORV_LDAP_PORT" >&2
