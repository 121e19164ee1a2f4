"""The configuration screen in a real terminal: W writes the configuration file that the next start
reads back, Esc writes nothing, and a view changed there reloads the files in the other view."""

import os

import e2e_common
from e2e_common import STATUS, ProgramCase, hex_group, position, wait_comparison, write_text_files

CONFIG_TITLE = "Configuration Function"
CONFIG_NAME = "MirrPane.cnf"


class ConfigScreen(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        write_text_files(directory, ("a.txt", "b.txt"), 400)

    def setUp(self):
        super().setUp()
        # A home of its own, so that no configuration file of the user's is found or written.
        self.home = os.path.join(self.dir, "home-" + self._testMethodName)
        os.makedirs(self.home, exist_ok=True)
        self.cwd = os.path.join(self.dir, "cwd-" + self._testMethodName)
        os.makedirs(self.cwd, exist_ok=True)
        for name in ("a.txt", "b.txt"):
            target = os.path.join(self.cwd, name)
            if not os.path.exists(target):
                os.symlink(os.path.join(self.dir, name), target)

    def start(self, args):
        env = {"MP": "/nonexistent", "HOME": self.home,
               "XDG_CONFIG_HOME": os.path.join(self.home, ".config")}
        pane = self.tmux.new_pane([e2e_common.ARGS.program] + args, 80, 25, cwd=self.cwd, env=env)
        wait_comparison(pane, "b.txt 9")
        return pane

    def open_config(self, pane):
        pane.send_keys("c")
        return pane.wait_for_text("[W]rite Configuration file")

    def quit(self, pane):
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def files_written(self):
        found = []
        for root in (self.cwd, self.home):
            for parent, _, names in os.walk(root):
                found += [os.path.join(parent, n) for n in names if n.lower() == CONFIG_NAME.lower()]
        return found

    def test_x_on_the_configuration_screen_reloads_in_the_other_view(self):
        pane = self.start(["-x", "a.txt", "b.txt"])
        pane.send_keys("+", "+", "+")
        pane.wait_until(lambda lines: position(lines[0]) not in (None, "1"), what="file 1 paged")
        self.open_config(pane)
        pane.send_keys("x")
        pane.wait_until(lambda lines: "Toggle He[x]/ASCII Mode:  Hex" in lines[16], what="Hex shown")
        pane.send_keys("Escape")
        # Reloaded from the top: file 2's pane ends with its tenth row of 24 bytes.
        lines = wait_comparison(pane, hex_group(os.path.join(self.dir, "b.txt"), 9 * 24),
                                what="the hex view")
        self.assertTrue(lines[0].startswith("╒[Byte:"), lines[0])
        self.assertEqual(position(lines[0]), "0")
        self.assertEqual(position(lines[22]), "0")
        self.quit(pane)

    def test_esc_writes_nothing_but_keeps_the_change(self):
        pane = self.start(["-x", "a.txt", "b.txt"])
        self.assertIn("WS:[O]ff", pane.capture()[24])
        self.open_config(pane)
        pane.send_keys("o")
        pane.wait_for_text("mode:  [O]n")
        pane.send_keys("Escape")
        pane.wait_for_text("WS:[O]n")
        self.quit(pane)
        self.assertEqual(self.files_written(), [])

    def test_w_writes_a_file_that_the_next_start_reads_back(self):
        pane = self.start(["-x", "a.txt", "b.txt"])
        self.open_config(pane)
        pane.send_keys("o", "n", "w")
        pane.wait_for_text("WS:[O]n")
        self.quit(pane)
        path = os.path.join(self.cwd, CONFIG_NAME)
        self.assertEqual(self.files_written(), [path])
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertTrue(lines[6].startswith(b"True "), lines[6])
        self.assertTrue(lines[15].startswith(b"True "), lines[15])

        # The next start, without a switch, takes the modes from the file: the text view too.
        pane = self.start(["a.txt", "b.txt"])
        self.assertIn("WS:[O]n", pane.capture()[24])
        self.open_config(pane)
        pane.wait_until(lambda lines: "Toggle [N]oisy beep:  Bell sounds" in lines[21],
                        what="the bell sounding")
        pane.send_keys("Escape")
        pane.wait_for_text(STATUS)
        self.quit(pane)


if __name__ == "__main__":
    e2e_common.main()
