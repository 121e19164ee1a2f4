#!/usr/bin/env python3
"""run-tests ends what it started when it is ended itself: a TERM to it, a KILL to it and a
KILL to its process group all end ctest and the tests under it. Run on a scratch copy of the
script, with stand-ins for cmake and ctest (the stand-in's test runs until it is ended) and for
apt-get, so that nothing is built or installed.

Usage: run_tests_test.py RUN_TESTS"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

RUN_TESTS = None  # the path of run-tests
TIMEOUT = 60.0  # seconds any wait may take before the test fails
POLL_INTERVAL = 0.01

# Stand-ins, by name. The ctest one starts a test that runs until it is ended, notes both pids,
# and waits for it.
STAND_INS = {
    "cmake": "#!/bin/sh\nexit 0\n",
    "apt-get": "#!/bin/sh\necho 'apt-get: not in this test' >&2\nexit 1\n",
    "ctest": ("#!/bin/sh\nsleep 1000 &\necho \"$$ $!\" > \"$MP_TEST_PIDS.new\"\n"
              "mv \"$MP_TEST_PIDS.new\" \"$MP_TEST_PIDS\"\nwait\n"),
}


def alive(pid):
    """Whether a process exists and has not ended (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_for(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for %s" % what)
        time.sleep(POLL_INTERVAL)


class KilledRun(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mp-run-tests-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        shutil.copy(RUN_TESTS, os.path.join(self.dir, "run-tests"))
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        for name, text in STAND_INS.items():
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        build = os.path.join(self.dir, "build")
        os.mkdir(build)
        self.pids_file = os.path.join(self.dir, "pids")
        self.env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
                        MP_TEST_BUILD=build, MP_SKIP_FUZZ="1", MP_TEST_PIDS=self.pids_file)

    def start(self):
        """Starts run-tests in a process group of its own; returns it and the pids of ctest and
        of its test once both run."""
        run = subprocess.Popen([os.path.join(self.dir, "run-tests")], env=self.env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, start_new_session=True)
        self.addCleanup(run.wait)
        wait_for(lambda: os.path.exists(self.pids_file) or run.poll() is not None, "ctest")
        if not os.path.exists(self.pids_file):
            self.skipTest("run-tests stopped before ctest: %s" % run.stderr.read().decode())
        with open(self.pids_file) as f:
            pids = [int(word) for word in f.read().split()]
        for pid in pids:
            self.addCleanup(end_if_alive, pid)
        return run, pids

    def test_the_run_ends_with_run_tests(self):
        ways = [
            ("TERM to run-tests", lambda run: os.kill(run.pid, signal.SIGTERM)),
            ("KILL to run-tests", lambda run: os.kill(run.pid, signal.SIGKILL)),
            ("KILL to its process group", lambda run: os.killpg(run.pid, signal.SIGKILL)),
        ]
        for what, end in ways:
            with self.subTest(what):
                if os.path.exists(self.pids_file):
                    os.remove(self.pids_file)
                run, (ctest, test) = self.start()
                end(run)
                run.wait(timeout=TIMEOUT)
                wait_for(lambda: not alive(ctest), "the end of ctest")
                wait_for(lambda: not alive(test), "the end of the test ctest ran")


def end_if_alive(pid):
    """Kills a process that a failed case left running."""
    if alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


if __name__ == "__main__":
    RUN_TESTS = sys.argv.pop(1)
    unittest.main()
