"""The directory pick list and the file viewer in a real terminal: F1 at the file prompts, a file
picked after ParentDir and a subdirectory, the list remembering its directory for File Two, V
viewing a text file to its end, Esc answered while the viewer skips a line without end, and Esc
in the list ending the program with the terminal restored."""

import os
import shutil
import tempfile
import unittest

import e2e_common
from e2e_common import ProgramCase, shows_path, wait_comparison

PROMPT = "[F1] for file pick list"


class PickList(ProgramCase):
    @classmethod
    def make_files(cls, directory):
        os.mkdir(os.path.join(directory, "start"))
        os.mkdir(os.path.join(directory, "other"))
        e2e_common.write_text_files(os.path.join(directory, "start"), ["here.txt"], 5)
        other = os.path.join(directory, "other")
        with open(os.path.join(other, "one.txt"), "w") as f:
            f.writelines("first file line %d\n" % i for i in range(1, 41))
        with open(os.path.join(other, "two.txt"), "w") as f:
            f.writelines("second file line %d\n" % i for i in range(1, 41))
        with open(os.path.join(other, "notes.txt"), "w") as f:
            f.writelines("note number %d\n" % i for i in range(1, 21))
        images = os.path.join(directory, "images")
        os.mkdir(images)
        image, = e2e_common.write_sparse_files(images, ["disk.img"], 64 << 30)
        e2e_common.write_at(image, 0, b"disk image")

    def start(self):
        """The program without names, from the subdirectory start, at its File One prompt."""
        command = [e2e_common.ARGS.program]
        pane = self.tmux.new_pane(command, 80, 25, cwd=os.path.join(self.dir, "start"),
                                  env={"MP": "/nonexistent"})
        pane.wait_for_text(PROMPT)
        return pane

    def open_list(self, pane, *entries):
        pane.send_keys("F1")
        return self.wait_list(pane, *entries)

    def wait_list(self, pane, *texts):
        """Waits until the pick list is read and drawn down to its directory line, and shows all
        of `texts`; returns the lines."""
        return pane.wait_until(
            lambda lines: "[ Drive\\Directory:  " in lines[23] and "<wait>" not in lines[21]
            and all(any(t in line for line in lines) for t in texts),
            what="a listing with %s" % (texts,))

    def entry_row(self, lines, name):
        """The screen row (0-based) of the list's first column that shows `name`."""
        for y in range(2, 18):
            if lines[y][2:2 + len(name)] == name:
                return y
        self.fail("%s not in the list:\n%s" % (name, "\n".join(lines)))

    def move_to(self, pane, name):
        """Moves the highlight down the first column to `name`."""
        lines = pane.capture()
        steps = self.entry_row(lines, name) - 2
        if steps:
            pane.send_keys(*["Down"] * steps)
        return pane.wait_until(lambda l: name in l[21][46:], what="%s after the prompt" % name)

    def test_f1_picks_through_parent_dir_and_a_subdirectory(self):
        pane = self.start()
        lines = self.open_list(pane, "ParentDir")
        self.assertIn("here.txt", lines[3])
        program = pane.foreground_children()[0]
        # ParentDir first, then the subdirectory other/.
        pane.send_keys("Enter")
        self.wait_list(pane, "other/", "start/")
        self.move_to(pane, "other/")
        pane.send_keys("Enter")
        lines = self.wait_list(pane, "one.txt")
        self.assertEqual([l[2:14].strip() for l in lines[2:6]],
                         ["ParentDir", "notes.txt", "one.txt", "two.txt"])
        # The list never moves the program's own directory.
        self.assertEqual(os.readlink("/proc/%d/cwd" % program), os.path.join(self.dir, "start"))
        self.move_to(pane, "one.txt")
        pane.send_keys("Enter")
        pane.wait_for_text("File One is:")
        pane.wait_for_text(PROMPT)
        # File Two's list starts where File One's ended.
        lines = self.open_list(pane, "two.txt")
        self.move_to(pane, "two.txt")
        pane.send_keys("Enter")
        # In the hex view: file 2's pane ends with its tenth row of 24 bytes.
        two = os.path.join(self.dir, "other", "two.txt")
        screen = "\n".join(wait_comparison(pane, e2e_common.hex_group(two, 9 * 24)))
        self.assertIn("first file line 1", screen)
        self.assertIn("second file line 1", screen)
        pane.send_keys("q", "Enter")
        self.assertEqual(pane.wait_dead(), 0)

    def test_directory_line_of_a_directory_named_with_a_star(self):
        starred = tempfile.mkdtemp(prefix="mp*", dir="/tmp")
        self.addCleanup(shutil.rmtree, starred)
        e2e_common.write_text_files(starred, ["in.txt"], 2)
        pane = self.tmux.new_pane([e2e_common.ARGS.program], 80, 25, cwd=starred,
                                  env={"MP": "/nonexistent"})
        pane.wait_for_text(PROMPT)
        lines = self.open_list(pane, "in.txt")
        self.assertIn("[ Drive\\Directory:  %s ]" % starred, lines[23])
        pane.send_keys("Escape")
        self.assertEqual(pane.wait_dead(), 0)

    def test_v_views_a_text_file(self):
        pane = self.start()
        self.open_list(pane, "ParentDir")
        pane.send_keys("Enter")
        self.wait_list(pane, "other/")
        self.move_to(pane, "other/")
        pane.send_keys("Enter")
        self.wait_list(pane, "notes.txt")
        self.move_to(pane, "notes.txt")
        pane.send_keys("v")
        lines = pane.wait_until(
            lambda lines: "Press [Esc] to Quit, any other key to continue . . ." in lines[22]
            and any("note number 15" in line for line in lines), what="the first page viewed")
        self.assertIn("note number 1", lines[3])
        self.assertNotIn("note number 16", "\n".join(lines))
        self.assertTrue(shows_path(lines[21], os.path.join(self.dir, "other", "notes.txt"),
                                   "Viewing "), lines[21])
        self.assertIn("Press [Esc] to Quit, any other key to continue . . .", lines[22])
        pane.send_keys("Space")
        lines = pane.wait_until(
            lambda lines: "Press any key to return to filenames . . ." in lines[22]
            and any("Finished viewing file," in line for line in lines), what="the end viewed")
        self.assertIn("note number 16", lines[3])
        self.assertIn("note number 20", lines[7])
        self.assertIn("=============> End of file <==========", lines[8])
        self.assertIn("Press any key to return to filenames . . .", lines[22])
        pane.send_keys("Space")
        lines = pane.wait_until(lambda l: "To select this filename" in l[21], what="the list")
        self.assertIn("notes.txt", lines[21])
        # Esc in the list ends the program, with the terminal restored.
        pane.send_keys("Escape")
        self.assertEqual(pane.wait_dead(), 0)
        self.assertEqual(pane.info("#{alternate_on}"), "0")
        self.assertIn("Thank you for using Mirrorpane", "\n".join(pane.capture()))

    def test_esc_ends_viewing_a_file_without_line_ends(self):
        # 64 GiB with no line end, as a disk image: the viewer skips the rest of its one line and
        # answers Esc while it does.
        pane = self.tmux.new_pane([e2e_common.ARGS.program], 80, 25,
                                  cwd=os.path.join(self.dir, "images"), env={"MP": "/nonexistent"})
        pane.wait_for_text(PROMPT)
        self.open_list(pane, "disk.img")
        self.move_to(pane, "disk.img")
        pane.send_keys("v")
        lines = pane.wait_for_text("disk image")
        self.assertTrue(shows_path(lines[21], os.path.join(self.dir, "images", "disk.img"),
                                   "Viewing "), lines[21])
        pane.send_keys("Escape")
        lines = pane.wait_until(lambda l: "To select this filename" in l[21], what="the list")
        self.assertIn("disk.img", lines[21])
        pane.send_keys("Escape")
        self.assertEqual(pane.wait_dead(), 0)


if __name__ == "__main__":
    e2e_common.main()
