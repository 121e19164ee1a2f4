"""The terminal is given back by the program itself on every way out: normal end through the
quit question, Ctrl-C, SIGTERM, SIGHUP, a crash signal, every other signal that ends a process
by default, a CPU limit running out, and Ctrl-Z with fg before the normal end; a burst of stops
and continues lets no frame out onto the primary screen."""

import os
import shlex
import signal
import subprocess
import time

import e2e_common
from e2e_common import ProgramCase, write_text_files
from tmux_harness import (PRIMARY_SCREEN, ShellPane, WaysOutCases, check_way_out,
                          end_after_stop_and_continue, end_by_keys, end_by_signal)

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

    def test_every_signal_that_ends_a_process(self):
        # A CPU limit that runs out during a long search (SIGXCPU) ends the program like SIGTERM.
        for signum in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGPIPE,
                       signal.SIGVTALRM, signal.SIGPROF, signal.SIGPWR, signal.SIGXCPU,
                       signal.SIGXFSZ, signal.SIGTRAP, signal.SIGRTMIN + 3):
            with self.subTest(signal=signum):
                self.check(end_by_signal(signum), 128 + signum)

    def test_ctrl_z_fg_then_quit(self):
        seen = {}
        self.check(end_after_stop_and_continue(READY, end_by_keys("q", "Enter"), seen), 0)
        self.assertEqual(seen["continued"]["alternate_on"], "1")

    def test_a_resize_while_stopped_is_seen_on_return(self):
        shell = ShellPane(self.tmux)
        shell.start("MP=/nonexistent %s -x %s %s" % (
            shlex.quote(e2e_common.ARGS.program),
            *(shlex.quote(os.path.join(self.dir, n)) for n in ("a.txt", "b.txt"))), READY)
        before = shell.pane.wait_settled()
        shell.pane.send_keys("C-z")
        shell.wait_for_prompt()
        self.tmux.tmux("resize-window", "-t", shell.pane.target, "-x", "70", "-y", "20")
        shell.pane.width, shell.pane.height = 70, 20
        shell.pane.run("fg")
        # What fits of the same screen: its top-left 70 x 20 cells.
        fitting = [line[:70].rstrip() for line in before[:20]]
        shell.pane.wait_until(lambda lines: lines == fitting, what="the screen cut to 70 x 20")
        shell.pane.send_keys("q", "Enter")
        shell.wait_for_prompt()


class StopBursts(ProgramCase):
    """Stops and continues a few milliseconds apart while a long search sends its frames."""

    @classmethod
    def make_files(cls, directory):
        # Two long runs of equal bytes that take no room: the search reads for many seconds.
        for name in ("big1", "big2"):
            subprocess.run(["truncate", "-s", "40G", os.path.join(directory, name)], check=True)

    def primary_screen_after_search(self, bursts):
        """Runs a search in the two long files, with `bursts` stops and continues while it
        runs, then quits; returns what the primary screen holds afterwards."""
        # Started from a shell without job control: a stopped program stays in the foreground.
        pane = self.tmux.new_pane("MP=/nonexistent %s big1 big2" % shlex.quote(
            e2e_common.ARGS.program), cwd=self.dir)
        pane.wait_for_text(READY)
        pid = pane.foreground_children()[0]
        pane.send_keys("*")
        time.sleep(0.1)
        for i in range(bursts):
            os.kill(pid, signal.SIGTSTP)
            time.sleep(0.001 * (i % 4))
            os.kill(pid, signal.SIGCONT)
            time.sleep(0.001 * (i % 5))
        time.sleep(0.2)
        os.kill(pid, signal.SIGCONT)
        pane.wait_for_text(READY)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)
        return [line for line in pane.capture(history=True)
                if line.strip() and not line.startswith("Pane is dead")]

    def test_no_byte_reaches_the_primary_screen(self):
        self.assertEqual(self.primary_screen_after_search(300),
                         self.primary_screen_after_search(0))

class CpuLimit(ProgramCase):
    """A CPU limit whose soft and hard values are the same runs out during a long search."""

    @classmethod
    def make_files(cls, directory):
        for name in ("big1", "big2"):
            subprocess.run(["truncate", "-s", "64G", os.path.join(directory, name)], check=True)

    def test_the_terminal_is_given_back_when_the_limit_runs_out(self):
        # The kernel's SIGKILL at the hard limit cannot be caught; SIGXCPU a second before it is.
        command = "(ulimit -t 2; MP=/nonexistent exec %s %s %s)" % (
            shlex.quote(e2e_common.ARGS.program),
            *(shlex.quote(os.path.join(self.dir, n)) for n in ("big1", "big2")))
        result = check_way_out(self.tmux, command, READY, end_by_keys("*"))
        self.assertEqual(result["status"], 128 + signal.SIGXCPU)
        self.assertEqual(result["after"], result["before"])
        self.assertEqual(result["screen"], PRIMARY_SCREEN)


if __name__ == "__main__":
    e2e_common.main()
