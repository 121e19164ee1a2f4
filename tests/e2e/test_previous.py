"""The previous difference in a real terminal: P (and Shift-F2) takes both files back to the
difference before the one "*" found, and says so when there is none before."""

import os

import e2e_common
from e2e_common import ProgramCase, position

STATUS = "[Q] to Quit"
NONE_BEFORE = "No difference before this point..."


class Previous(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        lines_one = ["line %d\n" % i for i in range(1, 5001)]
        lines_two = list(lines_one)
        for i in (2999, 4499):  # lines 3000 and 4500
            lines_two[i] = "CHANGED %d\n" % (i + 1)
        for name, lines in (("one.txt", lines_one), ("two.txt", lines_two)):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(lines)
        one = bytes(range(256)) * 400
        two = bytearray(one)
        two[50000] ^= 0xFF
        two[90000] ^= 0xFF
        for name, data in (("one.bin", one), ("two.bin", bytes(two))):
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)

    def on(self, pane, place, what):
        pane.wait_until(lambda lines: position(lines[0]) == place and position(lines[22]) == place
                        and NONE_BEFORE not in "\n".join(lines), what=what)

    def test_p_goes_back_to_the_difference_before_and_no_further(self):
        pane = self.start_program(["-x", "one.txt", "two.txt"], STATUS)
        pane.send_keys("*")
        self.on(pane, "3000", "both files on line 3000")
        pane.send_keys("*")
        self.on(pane, "4500", "both files on line 4500")
        pane.send_keys("P")
        self.on(pane, "3000", "both files back on line 3000")
        pane.send_keys("P")
        pane.wait_for_text(NONE_BEFORE)
        pane.send_keys("Escape")
        self.on(pane, "3000", "the box closed, nothing moved")
        # "*" goes on past the difference P landed on.
        pane.send_keys("*")
        self.on(pane, "4500", "both files on line 4500 again")
        self.quit_program(pane)

    def test_shift_f2_goes_back_to_the_byte_before(self):
        pane = self.start_program(["one.bin", "two.bin"], STATUS)
        pane.send_keys("*")
        self.on(pane, "50000", "both files on byte 50000")
        pane.send_keys("*")
        self.on(pane, "90000", "both files on byte 90000")
        pane.send_keys("S-F2")
        self.on(pane, "50000", "both files back on byte 50000")
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
