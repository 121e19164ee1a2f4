"""An installed copy finds its help and chart files in <prefix>/share/mirrorpane when it is
started from another directory."""

import os
import shutil
import subprocess
import tempfile
import unittest

import e2e_common
from tmux_harness import TmuxServer


class InstalledCopy(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="mp-e2e-prefix-")
        self.work = tempfile.mkdtemp(prefix="mp-e2e-elsewhere-")
        self.addCleanup(shutil.rmtree, self.prefix, True)
        self.addCleanup(shutil.rmtree, self.work, True)
        self.tmux = TmuxServer()
        self.addCleanup(self.tmux.kill)

    def test_help_found_from_another_directory(self):
        subprocess.run(["cmake", "--install", e2e_common.ARGS.build_dir, "--prefix", self.prefix],
                       check=True, capture_output=True)
        self.assertTrue(os.path.exists(os.path.join(self.prefix, "share/mirrorpane/MirrPane.Hlp")))
        self.assertTrue(os.path.exists(os.path.join(self.prefix, "share/mirrorpane/MirrPane.ASC")))
        for name in ("a.txt", "b.txt"):
            with open(os.path.join(self.work, name), "w") as f:
                f.write("one\ntwo\n")
        program = os.path.join(self.prefix, "bin", "mirrorpane")
        pane = self.tmux.new_pane("env -i TERM=screen PATH=/usr/bin:/bin %s -x a.txt b.txt" % program,
                                  80, 25, cwd=self.work)
        lines = pane.wait_for_text("[Q] to Quit")
        self.assertFalse(any("Cannot find my Helpfile" in line for line in lines))
        pane.send_keys("F1")
        pane.wait_for_text("Mirrorpane keys")
        pane.send_keys("Escape")
        pane.wait_until(lambda lines: not any("Mirrorpane keys" in line for line in lines))
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)


if __name__ == "__main__":
    e2e_common.main()
