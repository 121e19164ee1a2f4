"""Ctrl-L repaints the whole screen from what the program holds: after another program wrote over
the pane (a background job, a wall message), the comparison screen, a box and the help page come
back as they were, and Ctrl-L does nothing else (no beep, nothing moves)."""

import os
import unittest

import e2e_common
from e2e_common import ProgramCase

STATUS = "[Q] to Quit"
GARBAGE = "\033[H\033[2JFOREIGN OUTPUT\r\n" * 3


class Repaint(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        for name, changed in (("one.txt", 0), ("two.txt", 150)):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(("CHANGED %d\n" if i == changed else "line %d\n") % i
                             for i in range(1, 200))

    def write_over(self, pane):
        """Writes to the pane's terminal behind the program's back."""
        tty = self.tmux.tmux("display-message", "-p", "-t", pane.target, "#{pane_tty}").strip()
        with open(tty, "w") as f:
            f.write(GARBAGE)
        pane.wait_for_text("FOREIGN OUTPUT")

    def check_repaint(self, pane, before):
        self.write_over(pane)
        pane.send_keys("C-l")
        try:
            pane.wait_until(lambda lines: lines == before, what="the screen as it was")
        except Exception:
            after = pane.capture()
            raise AssertionError("\n".join("%r | %r" % (a, b) for a, b in zip(before, after)
                                           if a != b))

    def test_every_screen_comes_back(self):
        pane = self.start_program(["-x", "one.txt", "two.txt"], STATUS)
        # The start's logo has gone once file 1's rows are up.
        pane.wait_until(lambda lines: lines[1] == "line 10" and STATUS in lines[-1],
                        what="the comparison screen")
        screens = [
            ("the comparison screen", []),
            ("the count box", ["#"]),
            ("the help page", ["Escape", "F1"]),
        ]
        for what, keys in screens:
            with self.subTest(what):
                if keys:
                    pane.send_keys(*keys)
                    pane.wait_for_text("differing" if "#" in keys else "Line forward")
                before = pane.capture()
                self.check_repaint(pane, before)
        pane.send_keys("Escape")
        pane.wait_until(lambda lines: lines[1] == "line 10" and STATUS in lines[-1],
                        what="the comparison screen again")
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
