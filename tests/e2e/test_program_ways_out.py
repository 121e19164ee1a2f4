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
from e2e_common import ProgramCase, position, wait_comparison, write_text_files
from tmux_harness import (PRIMARY_SCREEN, ShellPane, WaysOutCases, check_way_out,
                          end_after_stop_and_continue, end_by_keys, end_by_signal, wait_for)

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
        shell.run("MP=/nonexistent %s -x %s %s" % (
            shlex.quote(e2e_common.ARGS.program), shlex.quote(os.path.join(self.dir, "a.txt")),
            shlex.quote(fifo)))
        # The message is a line of its own, however often the terminal wraps it. The prompt
        # before the command is on the last line too until the command is echoed.
        message = "Error opening File 2:  %s . . ." % fifo
        wait_for(lambda: message in shell.pane.capture(joined=True), "the error message")
        shell.wait_for_prompt()
        self.assertIn(message, shell.pane.capture(joined=True))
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
        before = wait_comparison(shell.pane, "b.txt 9")
        shell.pane.send_keys("C-z")
        shell.wait_for_prompt()
        shell.pane.resize(70, 20)
        shell.run("fg")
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
        pane.wait_until(lambda lines: position(lines[0]) not in (None, "0"),
                        what="the search under way")
        # The stops and continues come a few milliseconds apart (the gaps are part of the test).
        for i in range(bursts):
            os.kill(pid, signal.SIGTSTP)
            time.sleep(0.001 * (i % 4))
            os.kill(pid, signal.SIGCONT)
            time.sleep(0.001 * (i % 5))
        wait_until_stops_are_taken(pid)
        os.kill(pid, signal.SIGCONT)  # in case one stopped it all the same
        pane.wait_until(lambda lines: READY in lines[24] and pane.info("#{alternate_on}") == "1",
                        what="the comparison screen back")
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


def signals_pending(pid):
    """The signals waiting to be taken by a process."""
    pending = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("SigPnd:", "ShdPnd:")):
                pending |= int(line.split()[1], 16)
    return pending


def wait_until_stops_are_taken(pid):
    """Waits until no stop or continue of a burst is left waiting for the process. Its process
    group has no parent in the session (the pane's shell leads it), so a stop does not hold it: it
    gives the terminal back and takes it back again in the same handler."""
    burst = (1 << (signal.SIGTSTP - 1)) | (1 << (signal.SIGCONT - 1))
    wait_for(lambda: not signals_pending(pid) & burst, "the stops and continues taken")


if __name__ == "__main__":
    e2e_common.main()
