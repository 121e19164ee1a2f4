"""The find command in a real terminal: two 1 GiB files, a string near the end of file 2 found
and marked (in the hex and the text view), and a key that stops a long search and closes its
message box."""

import e2e_common
from e2e_common import STATUS, ProgramCase, position
from tmux_harness import LONG_TIMEOUT

SIZE = 1 << 30
NEEDLE = b"needle"
NEEDLE_AT = SIZE - 5000  # where file 2 holds the string


def write_pair(directory):
    """Two sparse 1 GiB files of zero bytes, the second with the string near its end."""
    paths = e2e_common.write_sparse_files(directory, ("one.bin", "two.bin"), SIZE)
    e2e_common.write_at(paths[1], NEEDLE_AT, NEEDLE)
    return paths


def ask(pane, which, prompt, entry):
    """"F" with the file, case as typed, and the entry at the string prompt."""
    pane.send_keys("F")
    pane.wait_for_text("Which File?")
    pane.send_keys(which)
    pane.wait_for_text("Ignore Case?")
    pane.send_keys("N")
    pane.wait_for_text(prompt)
    pane.send_text(entry)
    pane.send_keys("Enter")


def stop_long_search(pane, start):
    """Waits for the search box and for file 1's position to move on from `start`, sends a key
    and waits until the box has closed; returns the screen lines."""
    pane.wait_until(lambda lines: any("[ Searching File 1 ]" in line for line in lines)
                    and position(lines[0]) not in (None, start), what="the search under way")
    pane.send_keys("x")
    return pane.wait_until(
        lambda lines: "Searching" not in "".join(lines) and STATUS in lines[24],
        what="the search stopped and its box closed")


class Find(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        cls.files = write_pair(directory)

    def setUp(self):
        super().setUp()
        self.pane = self.start_program(self.files, STATUS)

    def ask(self, which, entry):
        """"F" with the file, case as typed, and the hex entry."""
        ask(self.pane, which, "Enter Hex String?", entry)

    def test_finds_the_string_near_the_end_of_file_two(self):
        self.ask("B", '"needle"')
        # File 1 holds no such string and ends; file 2 stops on it.
        self.pane.wait_for_text("Not found.  Reached end of the files, search stopped...",
                                timeout=LONG_TIMEOUT)
        self.pane.send_keys("Space")
        byte = NEEDLE_AT % 24
        column = 1 + 2 * byte + byte // 4
        self.pane.wait_until(
            lambda lines: position(lines[22]) == str(NEEDLE_AT) and position(lines[0]) == "FilEnd"
            and lines[12][column - 1:column + 1] == "6E" and "Not found" not in "".join(lines),
            what="file 2 on the string, file 1 at its end")
        cells = self.pane.capture_cells()
        self.assertTrue(cells[12][column - 1].blink)
        self.quit_program(self.pane)

    def test_a_key_stops_a_long_search_and_closes_the_box(self):
        # Every zero byte starts a possible hit that only its second byte refutes: a long search.
        self.ask("1", "00 01 00")
        lines = stop_long_search(self.pane, "0")
        self.assertNotIn("Key pressed", "".join(lines))
        self.assertNotIn("Not found", "".join(lines))
        self.assertNotIn(position(lines[0]), ("0", "FilEnd"))
        self.quit_program(self.pane)


LINE = b"a" * 39 + b"\n"
TEXT_NEEDLE_AT = SIZE - 5000 + 3  # inside line TEXT_NEEDLE_LINE of file 2
TEXT_NEEDLE_LINE = TEXT_NEEDLE_AT // len(LINE) + 1


class TextFind(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        cls.files = e2e_common.write_repeated_lines(directory, ("one.txt", "two.txt"), SIZE, LINE)
        e2e_common.write_at(cls.files[1], TEXT_NEEDLE_AT, NEEDLE)

    def setUp(self):
        super().setUp()
        self.pane = self.start_program(self.files, STATUS)
        e2e_common.enter_text_view(self.pane, STATUS)

    def ask(self, which, entry):
        """"F" with the file, case as typed, and the string."""
        ask(self.pane, which, "What String?", entry)

    def test_finds_the_string_near_the_end_of_file_two(self):
        self.ask("2", "needle")
        self.pane.wait_until(
            lambda lines: position(lines[22]) == str(TEXT_NEEDLE_LINE) and "needle" in lines[12]
            and "Searching" not in "".join(lines),
            timeout=LONG_TIMEOUT, what="file 2 on the line with the string")
        self.quit_program(self.pane)

    def test_a_key_stops_a_long_search_and_closes_the_box(self):
        # Nearly every byte begins a possible hit that only its second byte refutes.
        self.ask("1", "aXa")
        lines = stop_long_search(self.pane, "1")
        self.assertNotIn("Not found", "".join(lines))
        self.assertNotIn(position(lines[0]), ("1", "FilEnd"))
        self.quit_program(self.pane)


if __name__ == "__main__":
    e2e_common.main()
