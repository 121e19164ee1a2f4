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
        program = os.path.join(self.prefix, "bin", "mirrorpane")
        e2e_common.check_help_of_copy(self, self.tmux, program, self.work)


if __name__ == "__main__":
    e2e_common.main()
