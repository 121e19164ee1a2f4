"""Keys sent by tmux name arrive as the PC key codes with their shift state, and the probe's
screen (glyphs, colours, cursor) arrives as drawn."""

import re
import unittest

import e2e_common
from tmux_harness import TmuxServer


S, C = 2, 4  # ShiftLeft, ShiftCtrl

# tmux key name, key code, shift state.
KEYS = [
    ("F1", 315, 0), ("F2", 316, 0), ("F3", 317, 0), ("F4", 318, 0), ("F5", 319, 0),
    ("F6", 320, 0), ("F7", 321, 0), ("F8", 322, 0), ("F9", 323, 0), ("F10", 324, 0),
    ("Home", 327, 0), ("Up", 328, 0), ("PPage", 329, 0), ("Left", 331, 0), ("Right", 333, 0),
    ("End", 335, 0), ("Down", 336, 0), ("NPage", 337, 0), ("DC", 339, 0),
    ("S-F3", 342, S), ("S-F4", 343, S), ("S-F5", 344, S), ("S-F6", 345, S),
    ("S-F7", 346, S), ("S-F8", 347, S), ("S-F9", 348, S), ("S-F10", 349, S),
    ("C-F3", 352, C), ("C-F4", 353, C), ("C-F5", 354, C), ("C-F6", 355, C),
    ("C-F7", 356, C), ("C-F8", 357, C), ("C-F9", 358, C), ("C-F10", 359, C),
    ("C-Left", 371, C), ("C-Right", 372, C), ("C-End", 373, C), ("C-NPage", 374, C),
    ("C-Home", 375, C), ("C-PPage", 388, C),
    ("M-p", 281, 0), ("M-d", 288, 0), ("M-f", 289, 0), ("M-x", 301, 0), ("M-P", 281, 0),
    ("Enter", 13, 0), ("Tab", 9, 0), ("BSpace", 8, 0), ("C-b", 2, 0), ("C-f", 6, 0),
    ("C-s", 19, 0), ("C-q", 17, 0),
    ("a", 97, 0), ("z", 122, 0), ("A", 65, 0), ("Z", 90, 0), ("1", 49, 0),
    ("*", 42, 0), ("+", 43, 0), ("-", 45, 0), ("/", 47, 0), ("?", 63, 0),
    # What the command loop tells apart by the shift state.
    ("C-S-Right", 372, C | S), ("C-S-Left", 371, C | S), ("S-Home", 327, S), ("S-End", 335, S),
]

BATCH = 16  # keys sent at once (the probe lists the last 18)
HISTORY_TOP = 4  # first row of the probe's key list (newest first)
LINE = re.compile(r"^#(\d+) key (-?\d+) shift (\d+)$")


class ProbeScreen(unittest.TestCase):
    def setUp(self):
        self.tmux = TmuxServer()
        self.addCleanup(self.tmux.kill)
        self.pane = self.tmux.new_pane([e2e_common.ARGS.probe], width=80, height=25)
        # The first frame ends with the colour row, the screen's last.
        self.pane.wait_until(lambda lines: lines[1] == "ready"
                             and lines[24].startswith("colours A B C D E F G"), what="the probe")
        self.count = 0

    def received(self, n):
        """Waits for n more keys and returns them, oldest first, as (code, shift)."""
        self.count += n
        newest, oldest = HISTORY_TOP - 1, HISTORY_TOP - 2 + n
        # The list is drawn from the top: once its row of the oldest key is right, all are.
        lines = self.pane.wait_until(
            lambda lines: lines[newest].startswith("#%d key " % self.count)
            and lines[oldest].startswith("#%d key " % (self.count - n + 1)),
            what="keys #%d to #%d listed" % (self.count - n + 1, self.count))
        listed = [LINE.match(line) for line in lines[newest:oldest + 1]]
        self.assertTrue(all(listed), "\n".join(lines))
        return [(int(m.group(2)), int(m.group(3))) for m in reversed(listed)]

    def test_every_key_arrives_as_its_pc_code(self):
        for start in range(0, len(KEYS), BATCH):
            batch = KEYS[start:start + BATCH]
            self.pane.send_keys(*[name for name, _, _ in batch])
            got = self.received(len(batch))
            for (name, code, shift), seen in zip(batch, got):
                self.assertEqual(seen, (code, shift), name)

    def test_lone_escape_after_the_timeout_and_utf8_characters(self):
        self.pane.send_keys("Escape")
        self.assertEqual(self.received(1), [(27, 0)])
        self.pane.send_keys("Escape", "Escape")
        self.assertEqual(self.received(2), [(27, 0), (27, 0)])
        self.pane.send_text("\u00fc\u2591\u20ac\u00bd")  # ü ░ (€ has no glyph: dropped) ½
        self.assertEqual(self.received(3), [(0x81, 0), (0xB0, 0), (0xAB, 0)])

    def test_bytes_with_bit_7_set_are_read_by_the_locale(self):
        # C3 A9 is é in UTF-8, and xterm's eight-bit Alt-C, Alt-) elsewhere; F0 is its Alt-P.
        cases = [("C.UTF-8", ["c3", "a9", "f0", "7a"], [(0x82, 0), (ord("z"), 0)]),
                 ("C", ["c3", "a9", "f0", "7a"], [(302, 0), (281, 0), (ord("z"), 0)])]
        for locale, sent, keys in cases:
            with self.subTest(locale=locale):
                self.pane = self.tmux.new_pane([e2e_common.ARGS.probe], width=80, height=25,
                                               env={"LC_ALL": locale})
                self.pane.wait_for_text("ready")
                self.count = 0
                self.tmux.tmux("send-keys", "-t", self.pane.target, "-H", *sent)
                self.assertEqual(self.received(len(keys)), keys)

    def test_screen_shows_glyphs_colours_and_cursor(self):
        lines = self.pane.capture()
        self.assertEqual(lines[23], "glyphs \u263a\u263b\u2665\u00b6\u00a7\u2302\u2591\u2592"
                         "\u2593\u2502\u2500\u2554\u2550\u2588\u03b1\u03c0\u25a0")
        cells = self.pane.capture_cells()[24]
        # PC attributes 01 04 06 1E 4F 70 08 8E as the terminal's colours (blue, red, brown,
        # yellow on blue, white on red, black on grey, dark grey, blinking yellow).
        expected = [(4, 0), (1, 0), (3, 0), (11, 4), (15, 1), (0, 7), (8, 0), (11, 0)]
        for i, (fg, bg) in enumerate(expected):
            cell = cells[8 + i * 2]
            self.assertEqual((cell.fg, cell.bg), (fg, bg), "cell %d: %r" % (i, cell))
            self.assertEqual(cell.blink, i == 7, "cell %d: %r" % (i, cell))
            # The blinking cell is hidden in its off phase.
            self.assertIn(cell.char, ("ABCDEFGH"[i], " ") if i == 7 else ("ABCDEFGH"[i],))
        # The hardware cursor stands where the probe's last write left the text cursor: after
        # "ready" on row 2 (placed once the frame's rows are out).
        self.pane.wait_until(lambda lines: self.pane.info("#{cursor_x},#{cursor_y}") == "5,1",
                             what="the cursor after \"ready\"")

    def test_resize_repaints_what_fits(self):
        self.pane.send_keys("F1")
        self.received(1)
        self.pane.resize(60, 20)
        # tmux shows the shrunken old screen at once; the probe repaints before it reads the
        # next key, so once that key is listed the repaint is on the screen.
        self.pane.send_keys("F2")
        lines = self.pane.wait_until(
            lambda rows: rows[1] == "#2 key 316 shift 0" and rows[4] == "#1 key 315 shift 0",
            what="the key after the repaint")
        self.assertTrue(lines[0].startswith(" Key probe  pid"), lines)
        self.assertTrue(all(len(line) <= 60 for line in lines), lines)
        # Nothing wrapped onto the next row: the rows below the key list stay as drawn.
        self.assertEqual(lines[5:20], [""] * 15)
        self.pane.resize(80, 25)
        self.pane.send_keys("F3")
        lines = self.pane.wait_until(
            lambda rows: rows[1] == "#3 key 317 shift 0" and rows[24].startswith("colours A B"),
            what="the key after the repaint at 80 x 25")
        self.assertTrue(lines[23].startswith("glyphs "), lines)

    def test_blinking_cell_blinks_while_a_key_is_awaited(self):
        seen = set()

        def both_phases(lines):
            seen.add(self.pane.capture_cells()[24][22].char)
            return seen >= {"H", " "}
        self.pane.wait_until(both_phases, what="the blinking H in both phases")

    def test_q_twice_ends_with_status_0_and_prints_the_rows(self):
        self.pane.send_keys("q", "x", "q", "q")
        self.assertEqual(self.pane.wait_dead(), 0)
        lines = self.pane.capture(history=True)
        self.assertEqual(self.pane.info("#{alternate_on}"), "0")
        self.assertTrue(any(line.startswith(" Key probe  pid") for line in lines), lines)
        self.assertIn("#4 key 113 shift 0", lines)


if __name__ == "__main__":
    e2e_common.main()
