"""Alt-D hands the terminal to the user's shell and takes it back; without a shell to run the
program says so."""

import shutil
import unittest

import e2e_common
from e2e_common import ProgramCase, write_text_files

STATUS = "[Q] to Quit"


class Shell(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        write_text_files(directory, ("a.txt", "b.txt"), 200)

    def start(self, env):
        command = "env -i %s %s -x a.txt b.txt" % (
            " ".join("%s=%s" % item for item in env.items()), e2e_common.ARGS.program)
        pane = self.tmux.new_pane(command, 80, 25, cwd=self.dir)
        pane.wait_for_text(STATUS)
        return pane

    def test_shell_in_the_normal_screen_and_back(self):
        pane = self.start({"SHELL": shutil.which("dash") or "/bin/sh", "PS1": "inner$ ",
                           "TERM": "screen", "MP": "/nonexistent"})
        pane.send_keys("Down", "Down")
        before = pane.wait_settled()
        cells = repr(pane.capture_cells())
        pane.send_keys("M-d")
        lines = pane.wait_for_text("inner$")
        self.assertIn("Returning to DOS -- type EXIT to return to Mirrorpane...", lines)
        self.assertEqual(pane.info("#{alternate_on}"), "0")
        pane.send_keys("e", "x", "i", "t", "Enter")
        pane.wait_until(lambda lines: lines == before, what="the comparison screen again")
        self.assertEqual(pane.info("#{alternate_on}"), "1")
        self.assertEqual(repr(pane.capture_cells()), cells)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_no_shell_to_run(self):
        pane = self.start({"TERM": "screen", "MP": "/nonexistent"})
        pane.send_keys("M-d")
        pane.wait_for_text("Can't find COMMAND.COM...")
        pane.send_keys("Space")
        pane.wait_for_text(STATUS)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)


if __name__ == "__main__":
    e2e_common.main()
