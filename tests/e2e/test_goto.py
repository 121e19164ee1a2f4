"""The go-to command in a real terminal: "G" to a line of two 64 MB text files and back near the
start, to a byte of two binary files given in hex, a refused entry asked again, and a number past
the end."""

import e2e_common
from e2e_common import ProgramCase, position

SIZE = 64 << 20
LINE = b"b" * 39 + b"\n"
LINES = SIZE // len(LINE)
STATUS = "[Q] to Quit"


def go_to(pane, prompt, entry):
    pane.send_keys("G")
    pane.wait_for_text(prompt)
    pane.send_text(entry)
    pane.send_keys("Enter")


class TextGoTo(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        cls.files = e2e_common.write_repeated_lines(directory, ("one.txt", "two.txt"), SIZE, LINE)

    def setUp(self):
        super().setUp()
        self.pane = self.start_program(self.files, STATUS)
        e2e_common.enter_text_view(self.pane, STATUS)

    def wait_both_on(self, line):
        self.pane.wait_until(
            lambda lines: position(lines[0]) == line and position(lines[22]) == line
            and "Go to" not in "".join(lines),
            timeout=60, what="both files on line %s" % line)

    def test_goes_ahead_then_behind_then_past_the_end(self):
        target = str(LINES - 1000)
        go_to(self.pane, "Go to line:", target)
        self.wait_both_on(target)
        go_to(self.pane, "Go to line:", "7")
        self.wait_both_on("7")
        go_to(self.pane, "Go to line:", str(LINES + 5))
        self.wait_both_on("FilEnd")
        self.quit_program(self.pane)

    def test_junk_is_asked_again_and_esc_leaves_everything(self):
        go_to(self.pane, "Go to line:", "12x")
        # The box stays with the entry; a backspace and Enter take the number.
        self.pane.wait_for_text("Go to line: 12x")
        self.pane.send_keys("BSpace", "Enter")
        self.wait_both_on("12")
        self.pane.send_keys("G")
        self.pane.wait_for_text("Go to line:")
        self.pane.send_text("500")
        self.pane.send_keys("Escape")
        self.wait_both_on("12")
        self.quit_program(self.pane)


class HexGoTo(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        cls.files = e2e_common.write_sparse_files(directory, ("one.bin", "two.bin"), SIZE)

    def setUp(self):
        super().setUp()
        self.pane = self.start_program(self.files, STATUS)

    def test_goes_to_a_byte_given_in_hex(self):
        go_to(self.pane, "Go to byte:", "0x3000007")
        self.pane.wait_until(
            lambda lines: position(lines[0]) == str(0x3000007)
            and position(lines[22]) == str(0x3000007) and "Go to" not in "".join(lines),
            timeout=60, what="both files on byte 0x3000007")
        self.quit_program(self.pane)


if __name__ == "__main__":
    e2e_common.main()
