#!/usr/bin/env python3
"""The throw-away directory server of the test command (scripts/ldap-temp.sh), sourced as the
test command sources it, under "set -euo pipefail": a slapd that cannot start says why and the
caller goes on without the directory (its tests then skip); one that starts answers."""
import os
import shutil
import socket
import subprocess
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "ldap-temp.sh")


@unittest.skipUnless(os.access("/usr/sbin/slapd", os.X_OK) and shutil.which("ldapadd"),
                     "slapd or ldap-utils not installed")
class LdapTemp(unittest.TestCase):
    def source(self, port):
        """Sources the script on the given port, then prints the directory it exported."""
        return subprocess.run(
            ["bash", "-c", "set -euo pipefail; source \"$0\"; echo \"went on: ${ORV_TEST_LDAP_URI:-}\"",
             SCRIPT],
            env=self.environment(port), capture_output=True, text=True, timeout=120)

    @staticmethod
    def environment(port):
        """This process's environment without a directory the test command may have started."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("ORV_TEST_LDAP_")}
        env["ORV_LDAP_PORT"] = str(port)
        return env

    def test_a_slapd_that_cannot_start_says_why_and_the_caller_goes_on(self):
        # A port that is taken but not listening: the script sees it free, slapd cannot bind it.
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            run = self.source(taken.getsockname()[1])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "went on: \n")
        self.assertIn("slapd did not start", run.stderr)
        self.assertIn("Address already in use", run.stderr)
        self.assertIn("LDAP tests will be skipped", run.stderr)

    def test_a_slapd_that_starts_is_exported(self):
        with socket.socket() as free:
            free.bind(("127.0.0.1", 0))
            port = free.getsockname()[1]
        run = self.source(port)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "went on: ldap://127.0.0.1:%d/\n" % port, run.stderr)


if __name__ == "__main__":
    unittest.main()
