"""The next-mismatch search in a real terminal: two 1 GiB files that differ in one byte near their
end (in hex rows of 24 and 80 bytes, and as text), and a key that stops the search at once."""

import unittest

import e2e_common
from e2e_common import STATUS, ProgramCase, position
from tmux_harness import LONG_TIMEOUT

SIZE = 1 << 30
DIFFERENCE = SIZE - 1000  # the one differing byte


def write_pair(directory):
    """Two sparse 1 GiB files of zero bytes, the second with one byte set near its end."""
    paths = e2e_common.write_sparse_files(directory, ("one.bin", "two.bin"), SIZE)
    e2e_common.write_at(paths[1], DIFFERENCE, b"\x5a")
    return paths


LINE = b"a line of text that is the same in both\n"  # 40 bytes
TEXT_DIFFERENCE = SIZE - 1000 + 7  # a byte inside line TEXT_LINE
TEXT_LINE = TEXT_DIFFERENCE // len(LINE) + 1


def write_text_pair(directory):
    """Two 1 GiB text files of the same line, the second with one character changed near its end."""
    paths = e2e_common.write_repeated_lines(directory, ("one.txt", "two.txt"), SIZE, LINE)
    e2e_common.write_at(paths[1], TEXT_DIFFERENCE, b"#")
    return paths


class Search(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        cls.files = write_pair(directory)

    def setUp(self):
        super().setUp()
        self.pane = self.start_program(self.files, STATUS)

    def test_stops_on_the_byte_that_differs(self):
        self.pane.send_keys("*")
        expected = str(DIFFERENCE)
        # The byte is marked in the current rows: file 1 reads upward to row 11, file 2 on row 13.
        # Marked cells blink (the program blinks them itself), so wait for the visible phase.
        byte = DIFFERENCE % 24
        column = 1 + 2 * byte + byte // 4
        self.pane.wait_until(
            lambda lines: position(lines[0]) == expected and position(lines[22]) == expected
            and lines[12][column - 1:column + 1] == "5A" and lines[10][column - 1:column + 1] == "00",
            timeout=LONG_TIMEOUT, what="both positions and marks at the differing byte")
        cells = self.pane.capture_cells()
        self.assertTrue(cells[12][column - 1].blink)
        self.assertTrue(cells[10][column - 1].blink)
        self.quit_program(self.pane)

    def test_stops_on_the_byte_that_differs_in_rows_of_80(self):
        self.pane.send_keys("M-x")
        # Rows of 80 bytes show only their characters: no group of hex digits is left.
        self.pane.wait_until(lambda lines: STATUS in lines[24] and position(lines[22]) == "0"
                             and "00000000" not in "\n".join(lines),
                             what="the view of 80-byte rows")
        self.pane.send_keys("*")
        expected = str(DIFFERENCE)
        self.pane.wait_until(
            lambda lines: position(lines[0]) == expected and position(lines[22]) == expected,
            timeout=LONG_TIMEOUT, what="both positions at the differing byte")
        self.quit_program(self.pane)

    def test_a_key_stops_the_search(self):
        # The search runs over the whole gigabyte unless the key stops it; "Q" then asks to quit.
        # The workers stop at the next block edge: far from the end of the files.
        self.pane.send_keys("*", "Q")
        lines = self.pane.wait_for_text("Confirm Quitting (Y/N) [Y]")
        self.assertNotEqual(position(lines[0]), str(DIFFERENCE))
        self.assertLess(int(position(lines[0])), SIZE // 2)
        self.pane.send_keys("Enter")
        self.assertEqual(self.pane.wait_dead(), 0)


class TextSearch(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        cls.files = write_text_pair(directory)

    def setUp(self):
        super().setUp()
        self.pane = self.start_program(self.files, STATUS)
        e2e_common.enter_text_view(self.pane, STATUS)

    def test_stops_on_the_line_that_differs(self):
        self.pane.send_keys("*")
        expected = str(TEXT_LINE)
        self.pane.wait_until(
            lambda lines: position(lines[0]) == expected and position(lines[22]) == expected
            and "#" in lines[12],
            timeout=LONG_TIMEOUT, what="both positions at the differing line, file 2's row shown")
        self.quit_program(self.pane)

    def test_a_key_stops_the_search(self):
        self.pane.send_keys("*", "Q")
        lines = self.pane.wait_for_text("Confirm Quitting (Y/N) [Y]")
        self.assertLess(int(position(lines[0])), TEXT_LINE // 2)
        self.pane.send_keys("Enter")
        self.assertEqual(self.pane.wait_dead(), 0)


if __name__ == "__main__":
    e2e_common.main()
