"""The manual page: groff formats it without a single warning, the installed copy carries the
program's version and man renders it, and it documents every switch that --help lists."""

import argparse
import gzip
import os
import re
import subprocess
import sys
import unittest

ARGS = argparse.Namespace(page=None, built=None, program=None)


def program_version():
    """The version as the program itself says it ("Mirrorpane 1.2" gives "1.2")."""
    out = subprocess.run([ARGS.program, "--version"], capture_output=True, text=True, check=True)
    return out.stdout.split()[-1]


def section(page, title):
    """The text of the section `title` of a roff page, up to the next section."""
    match = re.search(r"^\.SH %s\n(.*?)(?=^\.SH |\Z)" % re.escape(title), page, re.M | re.S)
    return match.group(1) if match else ""


class ManPage(unittest.TestCase):
    def test_groff_formats_it_without_a_warning(self):
        # man formats for the terminal: UTF-8 or, in the C locale, ASCII.
        for device in ("utf8", "ascii"):
            with self.subTest(device=device):
                run = subprocess.run(["groff", "-man", "-ww", "-z", "-T" + device, ARGS.page],
                                     capture_output=True, text=True)
                self.assertEqual(run.stderr, "")
                self.assertEqual(run.returncode, 0)

    def test_installed_copy_carries_the_version_and_renders(self):
        version = program_version()
        with gzip.open(ARGS.built, "rt") as f:
            header = next(line for line in f if line.startswith(".TH "))
        self.assertIn('"Mirrorpane %s"' % version, header)
        env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
        run = subprocess.run(["man", "-l", ARGS.built], capture_output=True, text=True, env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertIn("MIRRORPANE(1)", lines[0])
        self.assertTrue(any(line.startswith("NAME") for line in lines))
        self.assertIn("Mirrorpane %s" % version, lines[-1])

    def test_every_switch_of_help_is_documented(self):
        usage = subprocess.run([ARGS.program, "--help"], capture_output=True, text=True,
                               check=True).stdout
        switches = set(re.findall(r"(?<![\w-])(--?\w[\w-]*)", usage))
        self.assertTrue(switches, usage)
        with open(ARGS.page) as f:
            options = section(f.read(), "OPTIONS").replace("\\-", "-")
        documented = set(re.findall(r"(?<![\w-])(--?\w[\w-]*)", options))
        self.assertEqual(switches - documented, set())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--built", required=True)
    parser.add_argument("--program", required=True)
    args, rest = parser.parse_known_args()
    ARGS.page, ARGS.built, ARGS.program = args.page, args.built, args.program
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
