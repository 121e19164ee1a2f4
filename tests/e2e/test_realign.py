"""Realign in a real terminal: "*" stops where file 2 has lines inserted, "R" moves both files on
to where they agree again, and "*" then stops on the next real difference."""

import os
import unittest

import e2e_common
from e2e_common import ProgramCase, position

STATUS = "[Q] to Quit"


class Realign(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        one = ["line %d\n" % i for i in range(1, 201)]
        two = list(one)
        two[119] = "line 120 changed\n"
        two[50:50] = ["inserted %d\n" % i for i in range(4)]
        for name, lines in (("one.txt", one), ("two.txt", two)):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(lines)

    def test_realign_then_the_next_difference(self):
        pane = self.start_program(["-x", "one.txt", "two.txt"], STATUS)

        def at(one, two, what):
            pane.wait_until(lambda lines: position(lines[0]) == str(one)
                            and position(lines[22]) == str(two), what=what)

        pane.send_keys("*")
        at(51, 51, "the first difference: the inserted lines")
        pane.send_keys("R")
        at(51, 55, "the realigned pair")
        pane.send_keys("*")
        at(120, 124, "the changed line of the realigned pair")
        # Already agreeing rows stay where they are.
        pane.send_keys("Down", "R")
        at(121, 125, "the rows after the changed one, not moved")
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
