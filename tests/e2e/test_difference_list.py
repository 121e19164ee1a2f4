"""The list of the differences in a real terminal: L shows a page of the runs from the current rows
on, the page keys turn the pages, Enter takes both files to the highlighted run, Esc leaves them
where they were, and Ctrl-L draws the box again after another program wrote over it."""

import os
import unittest

import e2e_common
from e2e_common import ProgramCase, position

STATUS = "[Q] to Quit"
TITLE = "[ List of Differences ]"


def box_open(lines):
    return any(TITLE in line for line in lines)


def entry_rows(lines):
    """The rows of the list's entries: those below the column heads whose first field is a
    number."""
    rows = []
    for line in lines:
        fields = line.strip("\u2502 ").split()
        if len(fields) >= 3 and fields[0].isdigit() and fields[1].isdigit():
            rows.append(fields)
    return rows


class DifferenceList(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        lines_one = ["line %d\n" % i for i in range(1, 5001)]
        lines_two = list(lines_one)
        for i in range(99, 5000, 100):  # lines 100, 200, ... 5000: fifty runs
            lines_two[i] = "CHANGED %d\n" % (i + 1)
        for name, lines in (("one.txt", lines_one), ("two.txt", lines_two)):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(lines)
        one = bytes(range(256)) * 400
        two = bytearray(one)
        for at in (5000, 5001, 50000):
            two[at] ^= 0xFF
        for name, data in (("one.bin", one), ("two.bin", bytes(two))):
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)

    def test_text_pages_and_enter_goes_to_the_highlighted_run(self):
        pane = self.start_program(["-x", "one.txt", "two.txt"], STATUS)
        pane.send_keys("L")
        lines = pane.wait_for_text("Differences 1 to 18")
        self.assertEqual(entry_rows(lines)[0][:3], ["100", "100", "1"])
        pane.send_keys("PgDn")
        lines = pane.wait_for_text("Differences 19 to 36")
        self.assertEqual(entry_rows(lines)[0][:2], ["1900", "1900"])
        pane.send_keys("PgDn")
        pane.wait_for_text("Differences 37 to 50 of 50")
        pane.send_keys("PgUp")
        pane.wait_for_text("Differences 19 to 36")
        pane.send_keys("Down", "Down", "Enter")
        pane.wait_until(lambda lines: not box_open(lines) and position(lines[0]) == "2100"
                        and position(lines[22]) == "2100",
                        what="both files on line 2100, the box closed")
        # Listed again from there, Esc closes the box and leaves the files on that line.
        pane.send_keys("L")
        lines = pane.wait_for_text("Differences 1 to 18")
        self.assertEqual(entry_rows(lines)[0][:2], ["2100", "2100"])
        pane.send_keys("Escape")
        pane.wait_until(lambda lines: not box_open(lines) and position(lines[0]) == "2100",
                        what="the box closed, nothing moved")
        self.quit_program(pane)

    def test_hex_lists_the_runs_of_bytes(self):
        pane = self.start_program(["one.bin", "two.bin"], STATUS)
        pane.send_keys("L")
        lines = pane.wait_for_text("Differences 1 to 2 of 2")
        rows = entry_rows(lines)
        self.assertEqual(rows[0][:5], ["5000", "5000", "2", "88", "89"])
        self.assertEqual(rows[0][5:7], ["77", "76"])
        self.assertEqual(rows[1][:3], ["50000", "50000", "1"])
        pane.send_keys("Down", "Enter")
        pane.wait_until(lambda lines: not box_open(lines) and position(lines[0]) == "50000"
                        and position(lines[22]) == "50000", what="both files on byte 50000")
        self.quit_program(pane)

    def test_ctrl_l_draws_the_box_again(self):
        pane = self.start_program(["-x", "one.txt", "two.txt"], STATUS)
        pane.send_keys("L")
        pane.wait_for_text("Differences 1 to 18")
        before = pane.capture()
        tty = self.tmux.tmux("display-message", "-p", "-t", pane.target, "#{pane_tty}").strip()
        with open(tty, "w") as f:
            f.write("\033[H\033[2JFOREIGN OUTPUT\r\n")
        pane.wait_for_text("FOREIGN OUTPUT")
        pane.send_keys("C-l")
        pane.wait_until(lambda lines: lines == before, what="the box as it was")
        pane.send_keys("Escape")
        pane.wait_until(lambda lines: not box_open(lines) and STATUS in lines[-1],
                        what="the box closed")
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
