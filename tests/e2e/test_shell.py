"""Alt-D hands the terminal to the user's shell and takes it back (at the size the terminal has
by then); without a shell to run the program says so; a program ended by any signal while the
shell runs takes the shell with it and leaves the terminal as it was."""

import os
import signal
import shutil
import unittest

import e2e_common
from e2e_common import STATUS, ProgramCase, position, wait_comparison, write_text_files
from tmux_harness import PRIMARY_SCREEN, ShellPane, wait_for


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
        # Both files two lines on: file 2's pane ends with its twelfth line.
        before = pane.wait_until(lambda lines: position(lines[0]) == "3"
                                 and position(lines[22]) == "3" and lines[21] == "b.txt 11",
                                 what="both files two lines on")
        cells = repr(pane.capture_cells())
        pane.send_keys("M-d")
        lines = pane.wait_for_text("inner$")
        self.assertIn("Returning to DOS -- type EXIT to return to Mirrorpane...", lines)
        self.assertEqual(pane.info("#{alternate_on}"), "0")
        pane.send_keys("e", "x", "i", "t", "Enter")
        pane.wait_until(lambda lines: lines == before and repr(pane.capture_cells()) == cells,
                        what="the comparison screen again, colours and all")
        self.assertEqual(pane.info("#{alternate_on}"), "1")
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_a_resize_during_the_shell_is_seen_on_return(self):
        pane = self.start({"SHELL": shutil.which("dash") or "/bin/sh", "PS1": "inner$ ",
                           "TERM": "screen", "MP": "/nonexistent"})
        before = wait_comparison(pane, "b.txt 9")
        pane.send_keys("M-d")
        pane.wait_for_text("inner$")
        pane.resize(70, 20)
        pane.send_keys("e", "x", "i", "t", "Enter")
        # What fits of the same screen: its top-left 70 x 20 cells.
        fitting = [line[:70].rstrip() for line in before[:20]]
        pane.wait_until(lambda lines: lines == fitting, what="the screen cut to 70 x 20")

    def test_the_shell_runs_under_the_users_cpu_limit(self):
        # The program lowers its own soft limit below an equal hard one; the shell keeps 30.
        pane = self.tmux.new_pane(
            "ulimit -t 30; env -i SHELL=%s PS1='inner$ ' TERM=screen MP=/nonexistent %s -x a.txt "
            "b.txt" % (shutil.which("dash") or "/bin/sh", e2e_common.ARGS.program), 80, 25,
            cwd=self.dir)
        pane.wait_for_text(STATUS)
        pane.send_keys("M-d")
        pane.wait_for_text("inner$")
        pane.send_text("ulimit -St; ulimit -Ht")
        pane.send_keys("Enter")
        lines = pane.wait_until(lambda lines: lines.count("30") == 2 or "29" in lines,
                                what="the shell's soft and hard CPU limits")
        self.assertEqual(lines.count("30"), 2, lines)
        pane.send_keys("e", "x", "i", "t", "Enter")
        pane.wait_for_text(STATUS)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_a_signal_that_ends_the_program_during_the_shell_ends_it_too(self):
        # Started from the user's shell, which stays: nothing else would end the inner shell.
        # A fault's signal (SEGV) and a limit's (XCPU) end it as well as those sent to end.
        for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGALRM,
                       signal.SIGPIPE, signal.SIGXCPU, signal.SIGSEGV):
            with self.subTest(signal=signum):
                outer = ShellPane(self.tmux)
                before = outer.terminal_settings()
                program = outer.start("SHELL=%s PS1='inner$ ' MP=/nonexistent %s -x %s %s" % (
                    shutil.which("dash") or "/bin/sh", e2e_common.ARGS.program,
                    *(os.path.join(self.dir, n) for n in ("a.txt", "b.txt"))), STATUS)
                outer.pane.send_keys("M-d")
                outer.pane.wait_for_text("inner$")
                shells = children_of(program)
                self.assertEqual(len(shells), 1)
                os.kill(program, signum)
                # The user's shell says nothing of a broken pipe: its prompt follows the inner one.
                outer.wait_for_prompt()
                self.assertEqual(outer.last_status(), 128 + signum)
                wait_for(lambda: not alive(shells[0]), "the shell outlived the program")
                self.assertEqual(outer.terminal_settings(), before)
                self.assertEqual(outer.screen_state(), PRIMARY_SCREEN)

    def test_a_job_of_the_shell_ends_with_the_program(self):
        # A shell with job control runs a job in a process group of its own, which a signal to
        # the shell alone does not reach: the job must end as it would when the terminal closes.
        shells = [path for path in (shutil.which("dash"), shutil.which("bash")) if path]
        for shell, signum in ((shell, signum) for shell in shells for signum in (
                signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGALRM, signal.SIGPIPE,
                signal.SIGXCPU, signal.SIGSEGV)):
            with self.subTest(shell=os.path.basename(shell), signal=signum):
                outer = ShellPane(self.tmux)
                before = outer.terminal_settings()
                program = outer.start("SHELL=%s PS1='inner$ ' ENV=/dev/null MP=/nonexistent "
                                      "%s -x %s %s" % (
                                          shell, e2e_common.ARGS.program,
                                          *(os.path.join(self.dir, n) for n in ("a.txt", "b.txt"))),
                                      STATUS)
                outer.pane.send_keys("M-d")
                outer.pane.wait_for_text("inner$")
                inner = wait_for(lambda: children_of(program), "the shell")[0]
                outer.pane.run("sleep 1000")
                job = wait_for(lambda: children_of(inner), "the job")[0]
                self.addCleanup(end_if_alive, job)
                wait_for(lambda: in_foreground(job), "the job in the terminal's foreground")
                os.kill(program, signum)
                outer.wait_for_prompt()
                self.assertEqual(outer.last_status(), 128 + signum)
                wait_for(lambda: not alive(inner), "the shell outlived the program")
                wait_for(lambda: not alive(job), "the job outlived the program")
                self.assertEqual(outer.terminal_settings(), before)

    def test_no_shell_to_run(self):
        pane = self.start({"TERM": "screen", "MP": "/nonexistent"})
        pane.send_keys("M-d")
        pane.wait_for_text("Can't find COMMAND.COM...")
        pane.send_keys("Space")
        pane.wait_until(lambda lines: STATUS in lines[24]
                        and not any("COMMAND.COM" in line for line in lines), what="the box closed")
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)


def children_of(pid):
    """Pids of the processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def stat_fields(pid):
    """The fields of /proc/<pid>/stat after the command's name: state, parent, process group,
    session, terminal, the terminal's foreground process group, ...; empty once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except OSError:
        return []


def alive(pid):
    """Whether a process exists and has not ended (a zombie has ended)."""
    fields = stat_fields(pid)
    return bool(fields) and fields[0] != "Z"


def in_foreground(pid):
    """Whether a process leads its own group and that group is its terminal's foreground. A
    shell's job is first in the shell's group, which holds the foreground until the job's own
    group is made and given the terminal."""
    fields = stat_fields(pid)
    return bool(fields) and fields[2] == str(pid) and fields[5] == fields[2]


def end_if_alive(pid):
    """Kills a process a failed case left running."""
    if alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


if __name__ == "__main__":
    e2e_common.main()
