"""What the tests of the report mode share: the program under test, and a run of it in a scratch
directory with nothing of the user's to read (a scratch HOME and XDG_CONFIG_HOME, MP naming no
directory, no TERM, standard input from /dev/null)."""

import argparse
import os
import subprocess
import sys
import unittest

PROGRAM = None  # the binary under test, from --program
RUN_TIMEOUT = 60  # seconds one run of the program may take


def main():
    """Parses --program, then runs the unittest cases of the calling script."""
    global PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(args.program)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


def environment(scratch):
    """The whole environment of a run in `scratch`."""
    return {"HOME": scratch, "XDG_CONFIG_HOME": os.path.join(scratch, ".config"),
            "MP": "/nonexistent", "PATH": "/usr/bin:/bin", "LC_ALL": "C"}


def run_program(args, cwd, stdout=subprocess.PIPE):
    """Runs the program with `args` in `cwd`; returns the finished process (bytes)."""
    return subprocess.run([PROGRAM] + list(args), cwd=cwd, env=environment(cwd),
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=RUN_TIMEOUT)


# The configuration file as the program writes it, in the hex view with ignoring off; `view`
# ("ASCII" or "Hex"), `ignoring` and `ignore_set` (its text form) change lines 8, 10 and 11.
def config_text(view="Hex", ignoring=False, ignore_set="09 0A 0D 20 "):
    lines = [
        " 7      Main Screen foreground color (0-15)",
        " 1      Main Screen background color (0-7)",
        " 0      Help Screen foreground color (0 to 15)",
        " 7      Help Screen background color (0 to 7)",
        " 0      HiLi Screen foreground color (0 to 31)",
        " 7      HiLi Screen background color (0 to 7)",
        "False   Non-WordStar(tm) Mode Selected (T/F) (prints all, even graphics chars)",
        "ASCII   Ascii Mode to display files (ASCII/Hex)" if view == "ASCII"
        else "Hex     Hex Mode to display files (ASCII/Hex)",
        "24      Characters to Display in Hex Mode (24 or 80)",
        "True    Ignore characters (T/F). Ignore Characters on next line." if ignoring
        else "False   Do not Ignore characters (T/F).Ignore Characters on next line.",
        ignore_set,
        "False   Display Control Characters/High Graphics chars as [.] (T/F)",
        "Fast    Fast Video Mode Selected (Slow/Fast)",
        "F       Flashing Mismatched line Selected (Flashing/Reverse/Normal)",
        "P       Parallel Scrolling Mode Selected (Parallel/Opposite)",
        "True    Sound the Bell on Errors (T/F)",
    ]
    return "".join(line + "\r\n" for line in lines).encode()
