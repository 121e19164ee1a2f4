"""The byte values box in a real terminal: I shows the bytes under both byte cursors as numbers,
the values follow Ctrl-Right, Esc closes the boxes, and in the text view I only beeps."""

import os
import struct

import e2e_common
from e2e_common import STATUS, ProgramCase, hex_group, position, wait_comparison
from tmux_harness import wait_for

# The settings the program starts with, but for the bell, which sounds.
BELL_CONFIG = [" 7", " 0", " 0", " 7", " 0", " 7", "False", "Hex", "24", "False", "09 0A 0D 20 ",
               "False", "Slow", "R", "O", "True"]


def row_with(lines, label):
    """The values box's row of `label` as its cells read, split at the blanks."""
    for line in lines:
        cells = line.strip("\u2502 ").split()
        if cells[:len(label.split())] == label.split():
            return cells[len(label.split()):]
    return None


class CursorValues(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        one = struct.pack("<I", 0x12345678) + bytes(range(256)) * 40
        two = bytes(range(1, 256)) * 40
        for name, data in (("one.bin", one), ("two.bin", two)):
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)
        for name in ("a.txt", "b.txt"):
            with open(os.path.join(directory, name), "w") as f:
                f.writelines("line %d\n" % i for i in range(40))
        with open(os.path.join(directory, "bell.cnf"), "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in BELL_CONFIG))

    def start_hex(self):
        pane = self.start_program(["one.bin", "two.bin"], STATUS)
        wait_comparison(pane, hex_group(os.path.join(self.dir, "two.bin"), 9 * 24))
        return pane

    def test_values_follow_ctrl_right_and_esc_closes(self):
        pane = self.start_hex()
        pane.send_keys("I")
        pane.wait_until(lambda lines: row_with(lines, "u32") == [
            "305419896", "2018915346", "67305985", "16909060"]
            and any("[ File 2 at 0 ]" in line for line in lines), what="the values at byte 0")
        # Nothing but the byte under file 2's cursor moved: file 1's values stay.
        pane.send_keys("C-Right")
        lines = pane.wait_until(lambda lines: row_with(lines, "u32") == [
            "305419896", "2018915346", "84148994", "33752069"]
            and any("[ File 2 at 1 ]" in line for line in lines) and position(lines[22]) == "1",
            what="file 2's values at byte 1")
        self.assertEqual(position(lines[0]), "0")
        # Ctrl-L sends the whole screen again: the boxes with it, and they stay open.
        pane.send_keys("C-l", "C-Left")
        pane.wait_until(lambda lines: any("[ File 2 at 0 ]" in line for line in lines)
                        and position(lines[22]) == "0", what="the boxes after Ctrl-L")
        pane.send_keys("Escape")
        top_row = hex_group(os.path.join(self.dir, "one.bin"), 9 * 24)
        pane.wait_until(lambda lines: not any("Byte Values" in line for line in lines)
                        and position(lines[22]) == "0" and position(lines[0]) == "0"
                        and lines[1].startswith(top_row), what="the boxes closed, the panes back")
        self.quit_program(pane)

    def test_the_text_view_beeps(self):
        pane = self.tmux.new_pane([e2e_common.ARGS.program, "--config", "bell.cnf", "--text",
                                   "a.txt", "b.txt"], 80, 25, cwd=self.dir,
                                  env={"MP": "/nonexistent"})
        before = wait_comparison(pane, "line 9")
        self.assertEqual(pane.info("#{window_bell_flag}"), "0")
        pane.send_keys("I")
        wait_for(lambda: pane.info("#{window_bell_flag}") == "1", "the bell")
        self.assertEqual(pane.capture(), before)
        self.quit_program(pane)


if __name__ == "__main__":
    e2e_common.main()
