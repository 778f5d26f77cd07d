#!/usr/bin/env python3
"""The package installation of the two commands (scripts/install-deps.sh), with the package
manager's own programs stood in for (dpkg-query says which packages are missing, apt-get writes
down what it was asked):
- the start command's set ("serve") holds no database or directory server, browser or test
  library, and the test command's set ("test") holds them all;
- while another process holds the package manager's lock, the script says so and waits, and asks
  apt-get only once the lock is free.
Holding the real lock takes root; without it that case is skipped."""
import fcntl
import os
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "install-deps.sh")
LOCK = "/var/lib/dpkg/lock-frontend"
TEST_ONLY = ["postgresql", "postgresql-contrib", "slapd", "ldap-utils", "chromium",
             "chromium-driver", "googletest", "libgtest-dev", "libbenchmark-dev"]


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, "apt-get.log")
        self.write("dpkg-query", '#!/bin/sh\n'
                   'for p; do :; done\n'
                   'case " $MISSING " in *" $p "*) exit 1;; esac\n'
                   'echo "install ok installed"\n')
        self.write("apt-get", '#!/bin/sh\necho "$(date +%s.%N) $*" >> "' + self.log + '"\n')

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)

    def start_script(self, what, missing):
        env = dict(os.environ, PATH=self.dir.name + ":" + os.environ["PATH"],
                   MISSING=" ".join(missing), ORV_PACKAGE_LOCK_WAIT="120")
        return subprocess.Popen(["bash", SCRIPT, what], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def run_script(self, what, missing):
        script = self.start_script(what, missing)
        out, err = script.communicate(timeout=180)
        return subprocess.CompletedProcess(script.args, script.returncode, out, err)

    def installed(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            lines = [line.split() for line in f]
        return [line for line in lines if "install" in line]

    def test_serving_installs_no_server_browser_or_test_library(self):
        sets = {}
        for what in ("serve", "test"):
            open(self.log, "w").close()
            result = self.run_script(what, TEST_ONLY + ["cmake", "libhunspell-dev"])
            self.assertEqual(result.returncode, 0, result.stderr)
            [line] = self.installed()
            sets[what] = set(line)
        self.assertTrue({"cmake", "libhunspell-dev"} <= sets["serve"], sets["serve"])
        self.assertEqual(set(TEST_ONLY) & sets["serve"], set())
        self.assertTrue(set(TEST_ONLY) | {"cmake"} <= sets["test"], sets["test"])

    def test_nothing_missing_asks_nothing(self):
        result = self.run_script("test", [])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(self.log))

    @unittest.skipUnless(os.geteuid() == 0 and os.path.exists(LOCK), "holding the lock takes root")
    def test_waits_while_another_installation_holds_the_lock(self):
        # The lock is held here until the script says it waits (a loaded machine may take a
        # while to get it there), so the script, a process of its own, finds it held.
        with open(LOCK, "a") as lock:
            fcntl.lockf(lock, fcntl.LOCK_EX)
            script = self.start_script("serve", ["hunspell-en-us"])
            said = script.stderr.readline()
            released = time.time()
            fcntl.lockf(lock, fcntl.LOCK_UN)
        out, err = script.communicate(timeout=180)
        self.assertEqual(script.returncode, 0, said + err)
        self.assertIn("busy with another installation", said)
        calls = self.installed()
        self.assertEqual(len(calls), 1, calls)
        self.assertGreaterEqual(float(calls[0][0]), released)
        self.assertIn("hunspell-en-us", calls[0])

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
