"""Asking for the file names in a real terminal: both names typed and compared, Esc at either
prompt or in the pick list ending the program with the terminal given back, a file 2 given as a
directory or as name.* completed from file 1, and a directory as file 1 taking file 2's name."""

import os
import shlex

import e2e_common
from e2e_common import ProgramCase, shows_path, wait_comparison
from tmux_harness import PRIMARY_SCREEN, check_way_out, end_by_keys

QUESTION = "any other key to type filename in directly"


class FileNames(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        os.mkdir(os.path.join(directory, "old"))
        contents = {"a.txt": "alpha %d\n", "b.txt": "beta %d\n", "old/a.txt": "old alpha %d\n",
                    "x\u00e9.txt": "accented %d\n"}
        for name, line in contents.items():
            with open(os.path.join(directory, name), "w") as f:
                f.writelines(line % i for i in range(1, 31))

    def start(self, args, env=None):
        return self.tmux.new_pane([e2e_common.ARGS.program, "-x"] + args, 80, 25, cwd=self.dir,
                                  env=dict({"MP": "/nonexistent"}, **(env or {})))

    def type_name(self, pane, name):
        """Answers the question on screen with a typed name and Enter."""
        pane.wait_for_text(QUESTION)
        pane.send_text(name)
        pane.wait_for_text(name)
        pane.send_keys("Enter")

    def compared(self, pane, two):
        """The first rows of both panes once the comparison screen is up with file 2, whose
        lines begin with `two`."""
        lines = wait_comparison(pane, "%s 10" % two)
        return lines[10], lines[12]

    def quit(self, pane):
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_no_names_asks_for_both_and_compares_them(self):
        pane = self.start([])
        pane.wait_for_text("[ Too few Filenames entered ]")
        self.type_name(pane, "a.txt")
        lines = pane.wait_for_text("File One is:")
        path = os.path.join(self.dir, "a.txt")
        self.assertTrue(any(shows_path(l, path, "File One is:  ") for l in lines), lines)
        self.type_name(pane, "b.txt")
        one, two = self.compared(pane, "beta")
        self.assertIn("alpha 1", one)
        self.assertIn("beta 1", two)
        self.quit(pane)

    def test_an_accented_letter_typed_in_a_utf8_terminal(self):
        # é arrives as the two bytes C3 A9, which are also xterm's eight-bit Alt-I.
        pane = self.start([], env={"LC_ALL": "C.UTF-8"})
        self.type_name(pane, "x\u00e9.txt")
        lines = pane.wait_for_text("File One is:")
        path = os.path.join(self.dir, "x\u00e9.txt")
        self.assertTrue(any(shows_path(l, path, "File One is:  ") for l in lines), lines)
        self.type_name(pane, "b.txt")
        one, two = self.compared(pane, "beta")
        self.assertIn("accented 1", one)
        self.assertIn("beta 1", two)
        self.quit(pane)

    def test_file_two_completed_from_file_one(self):
        for given in ("old/", "old", "old/*", "b.*"):
            with self.subTest(file_two=given):
                pane = self.start(["a.txt", given])
                one, two = self.compared(pane, "beta" if given == "b.*" else "old alpha")
                self.assertIn("alpha 1", one)
                self.assertIn("beta 1" if given == "b.*" else "old alpha 1", two)
                self.quit(pane)
        # The same typed at the File Two prompt.
        pane = self.start(["a.txt"])
        self.type_name(pane, "old/")
        one, two = self.compared(pane, "old alpha")
        self.assertIn("old alpha 1", two)
        self.quit(pane)

    def test_a_directory_as_file_one_takes_file_two_s_name(self):
        pane = self.start(["old", "a.txt"])
        one, two = self.compared(pane, "alpha")
        self.assertIn("old alpha 1", one)
        self.assertIn("alpha 1", two)
        self.assertNotIn("old", two)
        self.quit(pane)

    def test_esc_at_either_prompt_ends_with_the_terminal_restored(self):
        for args in ([], [os.path.join(self.dir, "a.txt")]):
            with self.subTest(names=len(args)):
                command = "MP=/nonexistent %s %s" % (
                    shlex.quote(e2e_common.ARGS.program), " ".join(shlex.quote(a) for a in args))
                result = check_way_out(self.tmux, command, QUESTION, end_by_keys("Escape"))
                self.assertEqual(result["status"], 0)
                self.assertEqual(result["after"], result["before"])
                self.assertEqual(result["screen"], PRIMARY_SCREEN)
                lines = result["shell"].pane.capture(history=True)
                self.assertTrue(any("Thank you for using Mirrorpane . . ." in l for l in lines))

    def test_esc_in_the_pick_list_ends_with_the_terminal_restored(self):
        command = "MP=/nonexistent %s" % shlex.quote(e2e_common.ARGS.program)
        def pick_then_escape(shell, pid):
            shell.pane.send_keys("F1")
            self.wait_list(shell.pane, "ParentDir <Dir>")
            shell.pane.send_keys("Escape")
        result = check_way_out(self.tmux, command, QUESTION, pick_then_escape)
        self.assertEqual(result["status"], 0)
        self.assertEqual(result["after"], result["before"])
        self.assertEqual(result["screen"], PRIMARY_SCREEN)

    def wait_list(self, pane, *texts):
        """Waits until the pick list is read and shows all of `texts`."""
        return pane.wait_until(
            lambda lines: "[ Drive\\Directory:  " in lines[23] and "<wait>" not in lines[21]
            and all(any(t in line for line in lines) for t in texts), what="a listing with %s" % (texts,))


if __name__ == "__main__":
    e2e_common.main()
