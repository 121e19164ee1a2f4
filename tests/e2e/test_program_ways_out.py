"""The terminal is given back by the program itself on every way out: normal end through the
quit question, Ctrl-C, SIGTERM, SIGHUP, a crash signal, and Ctrl-Z with fg before the normal end."""

import os
import shlex

import e2e_common
from e2e_common import ProgramCase, write_text_files
from tmux_harness import (PRIMARY_SCREEN, ShellPane, WaysOutCases, check_way_out,
                          end_after_stop_and_continue, end_by_keys)

READY = "[Q] to Quit"


class ProgramWaysOut(WaysOutCases, ProgramCase):
    normal_end = ("q", "Enter")  # through the quit question

    @classmethod
    def make_files(cls, directory):
        write_text_files(directory, ("a.txt", "b.txt"), 100)

    def check(self, end, status):
        command = "MP=/nonexistent %s -x %s %s" % (
            shlex.quote(e2e_common.ARGS.program),
            *(shlex.quote(os.path.join(self.dir, n)) for n in ("a.txt", "b.txt")))
        result = check_way_out(self.tmux, command, READY, end)
        self.assertEqual(result["after"], result["before"])
        self.assertEqual(result["screen"], PRIMARY_SCREEN)
        self.assertEqual(result["status"], status)
        return result

    def test_a_file_that_cannot_be_opened(self):
        # A FIFO passes the existence test but is refused when the window opens it: the error end.
        fifo = os.path.join(self.dir, "fifo")
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        shell = ShellPane(self.tmux)
        before = shell.terminal_settings()
        shell.pane.run("MP=/nonexistent %s -x %s %s" % (
            shlex.quote(e2e_common.ARGS.program), shlex.quote(os.path.join(self.dir, "a.txt")),
            shlex.quote(fifo)))
        lines = shell.wait_for_prompt()
        self.assertIn("Error opening File 2:  %s . . ." % fifo, lines)
        self.assertEqual(shell.last_status(), 1)
        self.assertEqual(shell.terminal_settings(), before)
        self.assertEqual(shell.screen_state(), PRIMARY_SCREEN)

    def test_ctrl_z_fg_then_quit(self):
        seen = {}
        self.check(end_after_stop_and_continue(READY, end_by_keys("q", "Enter"), seen), 0)
        self.assertEqual(seen["continued"]["alternate_on"], "1")


if __name__ == "__main__":
    e2e_common.main()
