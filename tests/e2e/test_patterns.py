"""The rules of the noise in a real terminal: N takes a pattern in its box and "*" passes over
what it matches, K makes letters compare without their case, and the switches --ignore-pattern
and --ignore-case start the program with them."""

import os

import e2e_common
from e2e_common import ProgramCase, position

STATUS = "[Q] to Quit"


class Patterns(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        # The time stamps differ on every line; line 30 differs by its case, line 40 in earnest.
        one, two = [], []
        for i in range(1, 51):
            one.append("12:00:%02d event %d\n" % (i, i))
            two.append("13:14:%02d %s %s\n" % (i, "EVENT" if i == 30 else "event",
                                              "forty" if i == 40 else str(i)))
        for name, lines in (("a.log", one), ("b.log", two)):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(lines)

    def on(self, pane, line, what):
        pane.wait_until(lambda lines: position(lines[0]) == line and position(lines[22]) == line,
                        what=what)

    def test_n_and_k(self):
        pane = self.start_program(["-x", "a.log", "b.log"], STATUS)
        pane.send_keys("N")
        pane.wait_for_text("[ Patterns Left Out ]")
        pane.send_text("^[0-9:]+")
        pane.send_keys("Enter", "Enter")
        pane.wait_until(lambda lines: not any("Patterns Left Out" in l for l in lines),
                        what="the box closed")
        pane.send_keys("*")
        self.on(pane, "30", "both files on line 30, which differs by its case")
        pane.send_keys("K")
        pane.send_keys("*")
        self.on(pane, "40", "both files on line 40")
        self.quit_program(pane)

    def test_the_switches(self):
        pane = self.start_program(["-x", "--ignore-case", "--ignore-pattern", "^[0-9:]+", "a.log",
                                   "b.log"], STATUS)
        pane.send_keys("*")
        self.on(pane, "40", "both files on line 40")
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
