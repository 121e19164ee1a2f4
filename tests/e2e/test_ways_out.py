"""The terminal is given back on every way out: the shell's `stty -g` is the same before and
after, the primary screen is back with the cursor shown and autowrap on, and the exit status
says how the program ended. Run here on the key probe; the same checks apply to any program
that names its ready text and its normal end."""

import os
import shlex
import signal
import subprocess
import sys
import unittest

import e2e_common
from tmux_harness import (_TMUX, PRIMARY_SCREEN, TmuxServer, WaysOutCases, check_way_out,
                          end_after_stop_and_continue, end_by_keys, wait_for)

READY = "Key probe"

# A test process that starts the probe in a pane of its own server, says the pids of the server
# and of the probe and the server's directory, and then waits to be killed.
_TEST_PROCESS = r"""
import sys
sys.path.insert(0, sys.argv[1])
from tmux_harness import TmuxServer
tmux = TmuxServer()
pane = tmux.new_pane([sys.argv[2]], 80, 25)
pane.wait_for_text("Key probe")
print(tmux.tmux("display-message", "-p", "#{pid}").strip(), pane.foreground_children()[0],
      tmux.dir, tmux.socket, flush=True)
sys.stdin.read()
"""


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


class KilledTestProcess(unittest.TestCase):
    """A test process killed outright, with its process group, cleans nothing up itself; its tmux
    server must not stay behind with its panes and the programs in them."""

    def test_the_server_goes_with_it(self):
        test = subprocess.Popen(
            [sys.executable, "-c", _TEST_PROCESS, os.path.dirname(os.path.abspath(__file__)),
             e2e_common.ARGS.probe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
            start_new_session=True)
        self.addCleanup(test.wait)
        said = test.stdout.readline().split()
        self.assertEqual(len(said), 4, "the test process did not start its server")
        server, program, directory, socket = int(said[0]), int(said[1]), said[2], said[3]
        self.addCleanup(subprocess.run, [_TMUX, "-S", socket, "kill-server"], capture_output=True)
        os.killpg(test.pid, signal.SIGKILL)
        wait_for(lambda: not alive(server), "the end of the tmux server")
        wait_for(lambda: not alive(program), "the end of the program in its pane")
        wait_for(lambda: not os.path.exists(directory), "the server's directory removed")


def alive(pid):
    """Whether a process exists and has not ended (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


if __name__ == "__main__":
    e2e_common.main()
