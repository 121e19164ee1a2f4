"""The count of the differences in a real terminal: "#" shows the box with its counts and map,
Enter takes both files to the difference under the pointer, Esc leaves them where they were."""

import os
import unittest

import e2e_common
from e2e_common import ProgramCase, position

STATUS = "[Q] to Quit"


class Count(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        lines_one = ["line %d\n" % i for i in range(1, 5001)]
        lines_two = list(lines_one)
        for i in (2999, 3000, 4499):  # lines 3000, 3001 and 4500
            lines_two[i] = "CHANGED %d\n" % (i + 1)
        for name, lines in (("one.txt", lines_one), ("two.txt", lines_two)):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(lines)
        one = bytes(range(256)) * 400
        two = bytearray(one)
        two[50000] ^= 0xFF
        for name, data in (("one.bin", one), ("two.bin", bytes(two))):
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)

    def test_text_count_then_enter_goes_to_the_first_difference(self):
        pane = self.start_program(["-x", "one.txt", "two.txt"], STATUS)
        pane.send_keys("#")
        pane.wait_for_text("3 differing lines in 2 runs")
        pane.wait_for_text("First at line 3000, last at line 4500")
        pane.send_keys("Enter")
        pane.wait_until(lambda lines: position(lines[0]) == "3000" and position(lines[22]) == "3000"
                        and "differing" not in "\n".join(lines),
                        what="both files on line 3000, the box closed")
        # Counted again from there, Esc closes the box and leaves the files on that line.
        pane.send_keys("#")
        pane.wait_for_text("3 differing lines in 2 runs")
        pane.send_keys("Escape")
        pane.wait_until(lambda lines: "differing" not in "\n".join(lines)
                        and position(lines[0]) == "3000", what="the box closed, nothing moved")
        self.quit_program(pane)

    def test_hex_count_then_enter_goes_to_the_byte(self):
        pane = self.start_program(["one.bin", "two.bin"], STATUS)
        pane.send_keys("#")
        pane.wait_for_text("1 differing byte in 1 run")
        pane.wait_for_text("First at byte 50000, last at byte 50000")
        pane.send_keys("Enter")
        pane.wait_until(lambda lines: position(lines[0]) == "50000"
                        and position(lines[22]) == "50000", what="both files on byte 50000")
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
