"""The mouse in a real terminal: the program asks tmux for reports of the wheel and the buttons
in the SGR form, the wheel moves both files three rows a notch, M gives the mouse back to the
terminal and takes it again, the configuration file can start the program without it, and every
way out (and Ctrl-Z, and the Alt-D shell) leaves the terminal reporting no mouse."""

import os
import shlex
import shutil
import signal

import e2e_common
from e2e_common import STATUS, ProgramCase, position, wait_comparison, write_text_files
from tmux_harness import (PRIMARY_SCREEN, ShellPane, check_way_out, end_after_stop_and_continue,
                          end_by_keys, end_by_signal, wait_for)

WHEEL_UP = b"\x1b[<64;20;5M"
WHEEL_DOWN = b"\x1b[<65;20;5M"

# The first sixteen lines of a configuration file: the text view; the seventeenth is the mouse's.
SIXTEEN_LINES = [
    " 7", " 0", " 0", " 7", " 0", " 7", "False", "ASCII", "24", "False", "09 0A 0D 20",
    "False", "Slow", "R", "O", "False",
]


def mouse_flags(pane):
    """Whether the terminal reports the mouse at all, and in the SGR form: "1" or "0" each."""
    return pane.info("#{mouse_any_flag}"), pane.info("#{mouse_sgr_flag}")


class Mouse(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        write_text_files(directory, ("a.txt", "b.txt"), 100)

    def tearDown(self):
        path = os.path.join(self.dir, "MirrPane.cnf")
        if os.path.exists(path):
            os.remove(path)

    def start(self, switches=("-x",)):
        """The program on the two files in the text view (the built-in settings give hex, a
        configuration file here text); waits for the comparison screen."""
        pane = self.tmux.new_pane([e2e_common.ARGS.program, *switches, "a.txt", "b.txt"], 80, 25,
                                  cwd=self.dir, env={"MP": "/nonexistent"})
        wait_comparison(pane, "b.txt 9")
        return pane

    def wait_upper_line(self, pane, line):
        """Waits until both position fields show `line`."""
        return pane.wait_until(lambda lines: position(lines[0]) == str(line)
                               and position(lines[22]) == str(line), what="line %d" % line)

    def test_the_wheel_moves_both_files_three_rows_a_notch(self):
        pane = self.start()
        wait_for(lambda: mouse_flags(pane) == ("1", "1"), "the mouse reports asked for")
        pane.send_bytes(WHEEL_DOWN + WHEEL_DOWN)
        lines = self.wait_upper_line(pane, 7)
        self.assertEqual(lines[21], "b.txt 15")
        pane.send_bytes(WHEEL_UP)
        self.wait_upper_line(pane, 4)
        # A click on the comparison screen does nothing; a key after it still counts.
        pane.send_bytes(b"\x1b[<0;20;5M\x1b[<0;20;5m")
        pane.send_keys("Down")
        self.wait_upper_line(pane, 5)
        self.quit_program(pane)

    def test_m_gives_the_mouse_to_the_terminal_and_takes_it_back(self):
        pane = self.start()
        wait_for(lambda: mouse_flags(pane) == ("1", "1"), "the mouse reports asked for")
        pane.send_keys("m")
        wait_for(lambda: mouse_flags(pane) == ("0", "0"), "the mouse reports turned off")
        # A report still on its way moves nothing; the key after it does.
        pane.send_bytes(WHEEL_DOWN)
        pane.send_keys("Down")
        self.wait_upper_line(pane, 2)
        # Off stays off across the shell.
        pane.send_keys("M-d")
        pane.wait_for_text("type EXIT to return")
        self.assertEqual(mouse_flags(pane), ("0", "0"))
        pane.send_keys("e", "x", "i", "t", "Enter")
        wait_comparison(pane, "b.txt 10")
        self.assertEqual(mouse_flags(pane), ("0", "0"))
        pane.send_keys("M")
        wait_for(lambda: mouse_flags(pane) == ("1", "1"), "the mouse reports on again")
        pane.send_bytes(WHEEL_DOWN)
        self.wait_upper_line(pane, 5)
        self.quit_program(pane)

    def test_the_configuration_file_keeps_the_choice(self):
        config = os.path.join(self.dir, "MirrPane.cnf")
        with open(config, "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in SIXTEEN_LINES + ["False"]))
        pane = self.start(switches=())
        self.assertEqual(mouse_flags(pane), ("0", "0"))
        # M, then W on the configuration screen: the seventeenth line says the mouse is on.
        pane.send_keys("M", "C")
        pane.wait_for_text("Configuration Function")
        pane.send_keys("W")
        wait_comparison(pane, "b.txt 9")
        self.assertEqual(mouse_flags(pane), ("1", "1"))
        with open(config, newline="") as f:
            lines = f.read().split("\r\n")
        self.assertEqual(lines[16], "True    Use the Mouse Wheel and Clicks (T/F)")
        self.assertEqual(lines[-1], "")
        self.quit_program(pane)
        # A file of sixteen lines, as older versions write it, leaves the mouse on.
        with open(config, "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in SIXTEEN_LINES))
        pane = self.start(switches=())
        wait_for(lambda: mouse_flags(pane) == ("1", "1"), "the mouse reports asked for")
        self.quit_program(pane)


class MouseGivenBack(ProgramCase):
    """Every way out gives the mouse back, from a program that had asked for it."""

    @classmethod
    def make_files(cls, directory):
        write_text_files(directory, ("a.txt", "b.txt"), 100)

    def command(self):
        return "MP=/nonexistent %s -x %s %s" % (
            shlex.quote(e2e_common.ARGS.program),
            *(shlex.quote(os.path.join(self.dir, n)) for n in ("a.txt", "b.txt")))

    def test_every_way_out(self):
        seen = {}
        ways = [
            ("quit", end_by_keys("q", "Enter"), 0),
            ("Ctrl-C", end_by_keys("C-c"), 128 + signal.SIGINT),
            ("SIGTERM", end_by_signal(signal.SIGTERM), 128 + signal.SIGTERM),
            ("SIGHUP", end_by_signal(signal.SIGHUP), 128 + signal.SIGHUP),
            ("a crash", end_by_signal(signal.SIGSEGV), 128 + signal.SIGSEGV),
            ("Ctrl-Z, fg, quit",
             end_after_stop_and_continue(STATUS, end_by_keys("q", "Enter"), seen), 0),
        ]
        for name, end, status in ways:
            with self.subTest(way=name):
                on = {}

                def end_when_reporting(shell, pid, end=end, on=on):
                    wait_for(lambda: mouse_flags(shell.pane) == ("1", "1"),
                             "the mouse reports asked for")
                    on["yes"] = True
                    end(shell, pid)

                result = check_way_out(self.tmux, self.command(), STATUS, end_when_reporting)
                self.assertTrue(on)
                self.assertEqual(result["status"], status)
                self.assertEqual(result["screen"], PRIMARY_SCREEN)
        # Stopped, the shell had a terminal without mouse reports; continued, they were on again.
        stopped_screen = seen["stopped"][1]
        self.assertEqual((stopped_screen["mouse_any_flag"], stopped_screen["mouse_sgr_flag"]),
                         ("0", "0"))
        self.assertEqual((seen["continued"]["mouse_any_flag"], seen["continued"]["mouse_sgr_flag"]),
                         ("1", "1"))

    def test_given_to_the_terminal_the_mouse_stays_there_across_ctrl_z(self):
        shell = ShellPane(self.tmux)
        shell.start(self.command(), STATUS)
        wait_for(lambda: mouse_flags(shell.pane) == ("1", "1"), "the mouse reports asked for")
        shell.pane.send_keys("M")
        wait_for(lambda: mouse_flags(shell.pane) == ("0", "0"), "the mouse reports turned off")
        shell.pane.send_keys("C-z")
        shell.wait_for_prompt()
        shell.run("fg")
        shell.pane.wait_for_text(STATUS)
        wait_for(lambda: shell.pane.info("#{alternate_on}") == "1", "the program back")
        self.assertEqual(mouse_flags(shell.pane), ("0", "0"))
        shell.pane.send_keys("q", "Enter")
        shell.wait_for_prompt()
        self.assertEqual(shell.screen_state(), PRIMARY_SCREEN)

    def test_the_shell_of_alt_d_gets_no_mouse_reports(self):
        shell = ShellPane(self.tmux)
        shell.start("SHELL=%s PS1='inner$ ' %s" % (shutil.which("dash") or "/bin/sh",
                                                  self.command()), STATUS)
        wait_for(lambda: mouse_flags(shell.pane) == ("1", "1"), "the mouse reports asked for")
        shell.pane.send_keys("M-d")
        shell.pane.wait_for_text("inner$")
        self.assertEqual(mouse_flags(shell.pane), ("0", "0"))
        shell.pane.send_keys("e", "x", "i", "t", "Enter")
        shell.pane.wait_for_text(STATUS)
        wait_for(lambda: mouse_flags(shell.pane) == ("1", "1"), "the mouse reports asked again")
        shell.pane.send_keys("q", "Enter")
        shell.wait_for_prompt()
        self.assertEqual(shell.screen_state(), PRIMARY_SCREEN)


if __name__ == "__main__":
    e2e_common.main()
