"""The terminal is given back on every way out: the shell's `stty -g` is the same before and
after, the primary screen is back with the cursor shown and autowrap on, and the exit status
says how the program ended. Run here on the key probe; the same checks apply to any program
that names its ready text and its normal end."""

import shlex
import unittest

import e2e_common
from tmux_harness import (PRIMARY_SCREEN, TmuxServer, WaysOutCases, check_way_out,
                          end_after_stop_and_continue, end_by_keys)

READY = "Key probe"


class WaysOut(WaysOutCases, unittest.TestCase):
    normal_end = ("q", "q")

    def setUp(self):
        self.tmux = TmuxServer()
        self.addCleanup(self.tmux.kill)

    def check(self, end, status):
        result = check_way_out(self.tmux, shlex.quote(e2e_common.ARGS.probe), READY, end)
        self.assertEqual(result["after"], result["before"])
        self.assertEqual(result["screen"], PRIMARY_SCREEN)
        self.assertEqual(result["screen_before"], PRIMARY_SCREEN)
        self.assertEqual(result["status"], status)
        return result

    def test_ctrl_z_then_fg_then_normal_end(self):
        seen = {}
        result = self.check(end_after_stop_and_continue(READY, end_by_keys("x", "q", "q"), seen), 0)
        settings, screen = seen["stopped"]
        self.assertEqual(settings, result["before"])
        self.assertEqual(screen, PRIMARY_SCREEN)
        self.assertEqual(seen["continued"]["alternate_on"], "1")
        # Raw mode came back with the screen: the key typed after fg arrived as a key.
        lines = result["shell"].pane.capture(history=True)
        self.assertTrue(any(line.endswith("key 113 shift 0") for line in lines), lines)


class ChildProgram(unittest.TestCase):
    """A program run with the terminal handed over sees the normal settings and the primary
    screen; afterwards the session is back."""

    def setUp(self):
        self.tmux = TmuxServer()
        self.addCleanup(self.tmux.kill)

    def test_child_gets_the_normal_terminal(self):
        from tmux_harness import ShellPane
        shell = ShellPane(self.tmux)
        before = shell.terminal_settings()
        script = "%s/child.sh" % shell.dir
        with open(script, "w") as f:
            f.write("#!/bin/sh\nstty -g > %s/child-stty\necho CHILD-RAN\n" % shell.dir)
        import os
        os.chmod(script, 0o755)
        shell.run("MP_PROBE_CHILD=%s %s" % (script, shlex.quote(e2e_common.ARGS.probe)))
        shell.pane.wait_for_text(READY)
        shell.pane.send_keys("!")
        shell.pane.wait_for_text("child Ran")
        self.assertEqual(shell.pane.info("#{alternate_on}"), "1")
        with open("%s/child-stty" % shell.dir) as f:
            self.assertEqual(f.read().strip(), before)
        shell.pane.send_keys("q", "q")
        shell.wait_for_prompt()
        self.assertEqual(shell.terminal_settings(), before)

    def test_missing_child_program(self):
        from tmux_harness import ShellPane
        shell = ShellPane(self.tmux)
        probe = shlex.quote(e2e_common.ARGS.probe)
        shell.run("MP_PROBE_CHILD=/nonexistent/program %s" % probe)
        shell.pane.wait_for_text(READY)
        shell.pane.send_keys("!")
        shell.pane.wait_for_text("child NotFound")


if __name__ == "__main__":
    e2e_common.main()
