#!/usr/bin/env python3
"""The report mode (--report, --count) on small pairs of files: each case writes its files into a
scratch directory, runs the program there and compares its standard output, its exit status and
its standard error with what the case expects, written out by hand.

Usage: test_report_table.py --program MIRRORPANE"""

import os
import shutil
import tempfile
import unittest
from collections import namedtuple

import report_common
from report_common import config_text, run_program

# One case: the command line (after the program's name), the files of the scratch directory
# (name: bytes; a name ending in "/" is a directory, one ending in "|" a named pipe), the expected
# standard output, exit status and standard error (the whole of it), and where standard output
# goes ("pipe" or "/dev/full").
Case = namedtuple("Case", "name args files out status err to", defaults=(b"", "pipe"))

FIVE = b"one\ntwo\nthree\nfour\nfive\n"
FIVE_TWO = b"one\nTWO\nthree\nfour\nfive\n"
FIVE_NEW = b"one\nNEW\ntwo\nthree\nfour\nfive\n"
SEVEN = b"1 one\n2 two\n3 three\n4 four\n5 five\n6 six\n7 seven\n"
SEVEN_CHANGED = b"1 one\n2 TWO\n3 THREE\n4 four\n5 five\n6 SIX\n7 seven\n"
EIGHT = b"1 one\n2 two\n3 three\n4 four\n5 five\n6 six\n7 seven\n8 eight\n"
EIGHT_EDITED = (b"1 one\n2 two\nnew a\nnew b\n3 three\n4 four\n5 five\n6 six\n7 SEVEN\n"
                b"8 eight\n")
LONG = b"0123456789" * 20  # 200 characters: rows of 80, 80 and 40
LONG_CHANGED = LONG[:165] + b"X" + LONG[166:]  # differs in its third row
LONG_100 = LONG[:100]  # rows of 80 and 20 ...
LONG_80 = LONG[:80]  # ... against one row of the same 80 characters that ends its line
HEX = bytes(range(32, 128))
# Runs of 3 bytes at 0x10, of 17 at 0x1f and of exactly 16 at 0x40.
HEX_CHANGED = (HEX[:16] + b"xyz" + HEX[19:31] + bytes(c ^ 0x80 for c in HEX[31:48]) + HEX[48:64]
               + bytes(c ^ 0x80 for c in HEX[64:80]) + HEX[80:])
# Bytes without a 32-byte window that occurs twice, so that the one place they agree again is
# plain.
RANDOM = bytes((i * 37 + 11) % 251 for i in range(200))
BINARY = bytes(range(64))

CONFIG = "MirrPane.cnf"
XDG_CONFIG = ".config/mirrorpane/MirrPane.cnf"  # the runs' HOME and XDG_CONFIG_HOME are there
IGNORING = config_text(ignoring=True)
IGNORING_BLANKS_ONLY = config_text(ignoring=True, ignore_set="09 20 ")


def text(args=()):
    """The command line of a text report of a.txt and b.txt."""
    return ["--report", "-x"] + list(args) + ["a.txt", "b.txt"]


CASES = [
    # Text view: changes, the line numbers of a hunk, and its two forms of range.
    Case("one changed line", text(), {"a.txt": FIVE, "b.txt": FIVE_TWO},
         b"2c2\n< two\n---\n> TWO\n", 1),
    Case("two hunks, one of two lines", text(), {"a.txt": SEVEN, "b.txt": SEVEN_CHANGED},
         b"2,3c2,3\n< 2 two\n< 3 three\n---\n> 2 TWO\n> 3 THREE\n"
         b"6c6\n< 6 six\n---\n> 6 SIX\n", 1),
    Case("identical text files", text(), {"a.txt": FIVE, "b.txt": FIVE}, b"", 0),
    Case("identical binary files", ["--report", "a.bin", "b.bin"],
         {"a.bin": BINARY, "b.bin": BINARY}, b"", 0),
    # Without --realign an inserted line makes every later pair differ; with it the insertion is
    # one "a" hunk, at the top too, and a deletion one "d" hunk.
    Case("an insertion without --realign", text(), {"a.txt": FIVE, "b.txt": FIVE_NEW},
         b"2,5c2,6\n< two\n< three\n< four\n< five\n---\n> NEW\n> two\n> three\n> four\n"
         b"> five\n", 1),
    Case("an insertion with --realign", text(["--realign"]), {"a.txt": FIVE, "b.txt": FIVE_NEW},
         b"1a2\n> NEW\n", 1),
    Case("a deletion with --realign", text(["--realign"]), {"a.txt": FIVE_NEW, "b.txt": FIVE},
         b"2d1\n< NEW\n", 1),
    Case("an insertion at the top with --realign", text(["--realign"]),
         {"a.txt": FIVE, "b.txt": b"NEW\n" + FIVE}, b"0a1\n> NEW\n", 1),
    Case("an insertion and a change with --realign", text(["--realign"]),
         {"a.txt": EIGHT, "b.txt": EIGHT_EDITED},
         b"2a3,4\n> new a\n> new b\n7c9\n< 7 seven\n---\n> 7 SEVEN\n", 1),
    Case("no place that agrees again within reach: the rest in step", text(["--realign"]),
         {"a.txt": b"one\ntwo\nthree\nfour\nfive\nsix\n", "b.txt": b"ONE\nTWO\nTHREE\nFOUR\n"},
         b"1,6c1,4\n< one\n< two\n< three\n< four\n< five\n< six\n---\n> ONE\n> TWO\n> THREE\n"
         b"> FOUR\n", 1),
    # One file ends first: an "a" or a "d" at the end, or the rest joins the hunk going on.
    Case("file 1 ends first", text(), {"a.txt": FIVE, "b.txt": FIVE + b"six\nseven\n"},
         b"5a6,7\n> six\n> seven\n", 1),
    Case("file 2 ends first", text(), {"a.txt": FIVE + b"six\nseven\n", "b.txt": FIVE},
         b"6,7d5\n< six\n< seven\n", 1),
    Case("file 1 ends inside a hunk", text(),
         {"a.txt": b"one\ntwo\nthree\n", "b.txt": b"one\nTWO\nTHREE\nFOUR\n"},
         b"2,3c2,4\n< two\n< three\n---\n> TWO\n> THREE\n> FOUR\n", 1),
    Case("file 2 ends inside a hunk", text(),
         {"a.txt": b"one\nTWO\nTHREE\nFOUR\n", "b.txt": b"one\ntwo\nthree\n"},
         b"2,4c2,3\n< TWO\n< THREE\n< FOUR\n---\n> two\n> three\n", 1),
    # Empty files.
    Case("file 1 empty", text(), {"a.txt": b"", "b.txt": b"one\ntwo\n"},
         b"0a1,2\n> one\n> two\n", 1),
    Case("file 2 empty", text(), {"a.txt": b"one\ntwo\n", "b.txt": b""},
         b"1,2d0\n< one\n< two\n", 1),
    Case("both empty", text(), {"a.txt": b"", "b.txt": b""}, b"", 0),
    Case("both empty, hex", ["--report", "a.txt", "b.txt"], {"a.txt": b"", "b.txt": b""}, b"", 0),
    # Line ends: each line keeps its own, a lone CR is written as CR LF, and with nothing ignored
    # a line end alone makes a difference.
    Case("CR LF files", text(),
         {"a.txt": b"one\r\ntwo\r\nthree\r\n", "b.txt": b"one\r\nTWO\r\nthree\r\n"},
         b"2c2\n< two\r\n---\n> TWO\r\n", 1),
    Case("lines ended by a lone CR", text(),
         {"a.txt": b"one\rtwo\rthree\r", "b.txt": b"one\rTWO\rthree\r"},
         b"2c2\n< two\r\n---\n> TWO\r\n", 1),
    Case("LF against CR LF", text(),
         {"a.txt": b"one\ntwo\nthree\n", "b.txt": b"one\ntwo\r\nthree\n"},
         b"2c2\n< two\n---\n> two\r\n", 1),
    Case("LF against CR LF, ignoring", text(),
         {"a.txt": b"one\ntwo\nthree\n", "b.txt": b"one\ntwo\r\nthree\n", CONFIG: IGNORING},
         b"", 0),
    # The last line without an end.
    Case("a last line without an end against one with it", text(),
         {"a.txt": b"one\ntwo\nthree", "b.txt": b"one\ntwo\nthree\n"},
         b"3c3\n< three\n\\ No newline at end of file\n---\n> three\n", 1),
    Case("both last lines without an end", text(),
         {"a.txt": b"one\ntwo\nthree", "b.txt": b"one\ntwo\nTHREE"},
         b"3c3\n< three\n\\ No newline at end of file\n---\n> THREE\n"
         b"\\ No newline at end of file\n", 1),
    Case("a line after a last line without an end", text(),
         {"a.txt": b"one\ntwo\nthree", "b.txt": b"one\ntwo\nthree\nfour\n"},
         b"3c3,4\n< three\n\\ No newline at end of file\n---\n> three\n> four\n", 1),
    # Lines longer than 80 characters make several rows but count as one line.
    Case("a long line differing in its third row", text(),
         {"a.txt": b"head\n" + LONG + b"\nmiddle\ntail\n",
          "b.txt": b"head\n" + LONG_CHANGED + b"\nmiddle\nTAIL\n"},
         b"2c2\n< " + LONG + b"\n---\n> " + LONG_CHANGED + b"\n4c4\n< tail\n---\n> TAIL\n", 1),
    Case("a hunk goes on past equal rows inside a line", text(),
         {"a.txt": b"head\n" + b"A" * 80 + b"same\ntail\n",
          "b.txt": b"head\n" + b"B" * 80 + b"\nsame\ntail\n"},
         b"2c2,3\n< " + b"A" * 80 + b"same\n---\n> " + b"B" * 80 + b"\n> same\n", 1),
    Case("a long line against its first 80 characters", text(["--realign"]),
         {"a.txt": b"head\n" + LONG_100 + b"\ntail\n", "b.txt": b"head\n" + LONG_80 + b"\ntail\n"},
         b"2c2\n< " + LONG_100 + b"\n---\n> " + LONG_80 + b"\n", 1),
    # Ignoring, from the configuration file: blanks and tabs leave the rows, and blank lines are
    # passed over while CR or LF is in the set, but not otherwise.
    Case("ignoring: blanks and blank lines", text(),
         {"a.txt": b"one\n\ntwo  three\nfour\n", "b.txt": b"one\ntwo three\n\n\n\tfour\n",
          CONFIG: IGNORING}, b"", 0),
    Case("ignoring: the line numbers count the blank lines passed over", text(),
         {"a.txt": b"one\n\n\ntwo\nthree\n", "b.txt": b"one\nTWO\nthree\n", CONFIG: IGNORING},
         b"4c2\n< two\n---\n> TWO\n", 1),
    Case("ignoring blanks but not line ends: a blank line counts", text(["--realign"]),
         {"a.txt": b"one\n\ntwo\nthree\n", "b.txt": b"one\ntwo\nthree\n",
          CONFIG: IGNORING_BLANKS_ONLY}, b"2d1\n< \n", 1),
    Case("ignoring blank lines too: the same pair agrees", text(["--realign"]),
         {"a.txt": b"one\n\ntwo\nthree\n", "b.txt": b"one\ntwo\nthree\n", CONFIG: IGNORING},
         b"", 0),
    # The view: hex by default, -x (or /x) toggles it, also after the names, the configuration's
    # view letter is the start, and a binary pair stays in hex.
    Case("the configuration's text view", ["--report", "a.txt", "b.txt"],
         {"a.txt": FIVE, "b.txt": FIVE_TWO, CONFIG: config_text(view="ASCII")},
         b"2c2\n< two\n---\n> TWO\n", 1),
    Case("-x from the configuration's text view", text(),
         {"a.txt": FIVE, "b.txt": FIVE_TWO, CONFIG: config_text(view="ASCII")},
         b"00000004 00000004 3 74776f 54574f\n", 1),
    Case("the DOS form /x", ["--report", "/x", "a.txt", "b.txt"],
         {"a.txt": FIVE, "b.txt": FIVE_TWO}, b"2c2\n< two\n---\n> TWO\n", 1),
    Case("the switches after the names", ["a.txt", "b.txt", "--report", "-x"],
         {"a.txt": FIVE, "b.txt": FIVE_TWO}, b"2c2\n< two\n---\n> TWO\n", 1),
    Case("names after --", ["--report", "-x", "--", "a.txt", "b.txt"],
         {"a.txt": FIVE, "b.txt": FIVE_TWO}, b"2c2\n< two\n---\n> TWO\n", 1),
    Case("the configuration in XDG_CONFIG_HOME", ["--report", "a.txt", "b.txt"],
         {"a.txt": FIVE, "b.txt": FIVE_TWO, XDG_CONFIG: config_text(view="ASCII")},
         b"2c2\n< two\n---\n> TWO\n", 1),
    Case("the current directory's configuration first", ["--report", "a.txt", "b.txt"],
         {"a.txt": FIVE, "b.txt": FIVE_TWO, CONFIG: config_text(view="ASCII"),
          XDG_CONFIG: config_text(view="Hex")}, b"2c2\n< two\n---\n> TWO\n", 1),
    Case("-x on a binary pair", ["--report", "-x", "a.bin", "b.bin"],
         {"a.bin": BINARY, "b.bin": BINARY[:40] + b"\xff" + BINARY[41:]},
         b"00000028 00000028 1 28 ff\n", 1),
    # Hex view: runs of up to 16 shown bytes (exactly 16 without "..."), each side's offset.
    Case("hex runs", ["--report", "a.bin", "b.bin"], {"a.bin": HEX, "b.bin": HEX_CHANGED},
         b"00000010 00000010 3 303132 78797a\n"
         b"0000001f 0000001f 17 3f404142434445464748494a4b4c4d4e... "
         b"bfc0c1c2c3c4c5c6c7c8c9cacbcccdce...\n"
         b"00000040 00000040 16 606162636465666768696a6b6c6d6e6f "
         b"e0e1e2e3e4e5e6e7e8e9eaebecedeeef\n", 1),
    Case("hex, file 1 ends first", ["--report", "a.bin", "b.bin"],
         {"a.bin": HEX[:40], "b.bin": HEX[:60]},
         b"00000028 00000028 20 - 48494a4b4c4d4e4f5051525354555657...\n", 1),
    Case("hex, file 2 ends first", ["--report", "a.bin", "b.bin"],
         {"a.bin": HEX[:60], "b.bin": HEX[:40]},
         b"00000028 00000028 20 48494a4b4c4d4e4f5051525354555657... -\n", 1),
    Case("hex, a differing byte, then file 1 ends", ["--report", "a.bin", "b.bin"],
         {"a.bin": b"AAAAX", "b.bin": b"AAAAYZZ"},
         b"00000004 00000004 1 58 59\n00000005 00000005 2 - 5a5a\n", 1),
    Case("hex, file 1 empty", ["--report", "a.bin", "b.bin"],
         {"a.bin": b"", "b.bin": b"one\ntwo\n"}, b"00000000 00000000 8 - 6f6e650a74776f0a\n", 1),
    Case("hex insertion with --realign", ["--report", "--realign", "a.bin", "b.bin"],
         {"a.bin": RANDOM, "b.bin": RANDOM[:100] + b"\x00\x01\x02\x03\x04" + RANDOM[100:]},
         b"00000064 00000064 5 - 0001020304\n", 1),
    Case("hex, 2 bytes become 5 with --realign", ["--report", "--realign", "a.bin", "b.bin"],
         {"a.bin": RANDOM, "b.bin": RANDOM[:100] + b"\xf0\xf1\xf2\xf3\xf4" + RANDOM[102:]},
         b"00000064 00000064 2 c5ea f0f1\n00000066 00000066 3 - f2f3f4\n", 1),
    Case("hex, ignoring: the ignored bytes are passed over in each file",
         ["--report", "a.bin", "b.bin"],
         {"a.bin": b"ABC DEF\nGHI", "b.bin": b"ABCDEF GHI", CONFIG: IGNORING}, b"", 0),
    Case("hex, ignoring: each side's offset of the run", ["--report", "a.bin", "b.bin"],
         {"a.bin": b"AB CD", "b.bin": b"ABXD", CONFIG: IGNORING},
         b"00000003 00000002 1 43 58\n", 1),
    # --count: one line of the hunks' larger line counts, or of the runs' lengths.
    Case("count, text", ["--count", "-x", "a.txt", "b.txt"],
         {"a.txt": SEVEN, "b.txt": SEVEN_CHANGED}, b"3 differing lines in 2 runs\n", 1),
    Case("count, text with --realign", ["--count", "-x", "--realign", "a.txt", "b.txt"],
         {"a.txt": EIGHT, "b.txt": EIGHT_EDITED}, b"3 differing lines in 2 runs\n", 1),
    Case("count, text, a hunk with more lines on one side", ["--count", "-x", "a.txt", "b.txt"],
         {"a.txt": FIVE, "b.txt": b"ONE\ntwo\nthree\nFOUR\nFIVE\nSIX\n"},
         b"4 differing lines in 2 runs\n", 1),
    Case("count, identical", ["--count", "-x", "a.txt", "b.txt"], {"a.txt": FIVE, "b.txt": FIVE},
         b"0 differing lines in 0 runs\n", 0),
    Case("count, hex", ["--count", "a.bin", "b.bin"], {"a.bin": HEX, "b.bin": HEX_CHANGED},
         b"36 differing bytes in 3 runs\n", 1),
    Case("count, hex with --realign", ["--count", "--realign", "a.bin", "b.bin"],
         {"a.bin": RANDOM, "b.bin": RANDOM[:100] + b"\xf0\xf1\xf2\xf3\xf4" + RANDOM[102:]},
         b"5 differing bytes in 2 runs\n", 1),
    Case("count, one line in one run", ["--count", "-x", "a.txt", "b.txt"],
         {"a.txt": FIVE, "b.txt": FIVE_TWO}, b"1 differing line in 1 run\n", 1),
    Case("count, two lines in one run", ["--count", "-x", "a.txt", "b.txt"],
         {"a.txt": SEVEN, "b.txt": SEVEN[:6] + b"2 TWO\n3 THREE\n" + SEVEN[20:]},
         b"2 differing lines in 1 run\n", 1),
    Case("count, one byte", ["--count", "a.bin", "b.bin"], {"a.bin": b"AAAA", "b.bin": b"AABA"},
         b"1 differing byte in 1 run\n", 1),
    # Trouble: exit status 2 and one line on standard error.
    Case("file 1 missing", text(), {"b.txt": FIVE}, b"", 2,
         b"mirrorpane: a.txt: No such file or directory\n"),
    Case("file 2 missing", text(), {"a.txt": FIVE}, b"", 2,
         b"mirrorpane: b.txt: No such file or directory\n"),
    Case("a directory without file 1's name in it", ["--report", "a.txt", "dir"],
         {"a.txt": FIVE, "dir/": None}, b"", 2, b"mirrorpane: dir/a.txt: No such file or directory\n"),
    Case("a named pipe", ["--report", "a.txt", "pipe"], {"a.txt": FIVE, "pipe|": None}, b"", 2,
         b"mirrorpane: pipe: Is not a regular file\n"),
    Case("one name", ["--report", "a.txt"], {"a.txt": FIVE}, b"", 2,
         b"mirrorpane: --report needs two file names\n"),
    Case("-1", ["--report", "-1", "a.txt", "b.txt"], {"a.txt": FIVE, "b.txt": FIVE_TWO}, b"", 2,
         b"mirrorpane: --report needs two file names\n"),
    Case("standard output full", text(), {"a.txt": FIVE, "b.txt": FIVE_TWO}, b"", 2,
         b"mirrorpane: standard output: write error\n", "/dev/full"),
]

# A file that opens but whose reads fail: the program's own memory, read from offset 0, which is
# never mapped.
UNREADABLE = "/proc/self/mem"
READ_ERROR = b"mirrorpane: " + UNREADABLE.encode() + b": read error\n"
READ_ERROR_CASES = [
    Case("a read error in file 2, text", ["--report", "-x", "a.txt", UNREADABLE], {"a.txt": FIVE},
         b"", 2, READ_ERROR),
    Case("a read error in file 1, text", ["--report", "-x", UNREADABLE, "a.txt"], {"a.txt": FIVE},
         b"", 2, READ_ERROR),
    Case("a read error, hex", ["--report", "a.bin", UNREADABLE], {"a.bin": HEX}, b"", 2,
         READ_ERROR),
    Case("a read error, realigning", ["--report", "--realign", UNREADABLE, "a.bin"],
         {"a.bin": RANDOM}, b"", 2, READ_ERROR),
    Case("a read error, count", ["--count", "-x", "a.txt", UNREADABLE], {"a.txt": FIVE}, b"", 2,
         READ_ERROR),
]

# The command line, in report mode and, where it is refused, in the interactive one, which says
# so before it looks for a terminal (the runs have none). A dash switch is a switch wherever it
# stands before "--", whatever files there are; a DOS form gives way to a path of its name.
TRY_HELP = b"Try 'mirrorpane --help' for the switches.\n"
HUNK = b"2c2\n< two\n---\n> TWO\n"
HEX_RUN = b"00000004 00000004 3 74776f 54574f\n"
TEXT_PAIR = {"a.txt": FIVE, "b.txt": FIVE_TWO}
BLANKS = {"a.txt": b"one two\n", "b.txt": b"one  two\n"}
BLANKS_HUNK = b"1c1\n< one two\n---\n> one  two\n"
COMMAND_LINE_CASES = [
    # An argument that names an existing file is a name, named like a switch or not.
    Case("a file named like a switch is a name", ["--report", "-x", "b.txt"],
         {"-x": FIVE, "b.txt": FIVE_TWO}, HEX_RUN, 1),
    Case("a file named like a switch after --", ["--report", "--", "-x", "b.txt"],
         {"-x": FIVE, "b.txt": FIVE_TWO}, HEX_RUN, 1),
    Case("the switch itself when no file has its name", ["--report", "-x", "a.txt", "b.txt"],
         TEXT_PAIR, HUNK, 1),
    Case("a file named like --count", ["--report", "--count", "b.txt"],
         {"--count": FIVE, "b.txt": FIVE_TWO}, HEX_RUN, 1),
    Case("a DOS form that names a path is a name", ["--report", "x/w", "b.txt"],
         {"x/w": FIVE, "b.txt": FIVE_TWO}, HEX_RUN, 1),
    Case("the same DOS form without the path", ["--report", "x/w", "b.txt"],
         {"b.txt": FIVE_TWO}, b"", 2, b"mirrorpane: x: No such file or directory\n"),
    # Short switches combine, with or without a "-" between them.
    Case("-wx", ["--report", "-wx", "a.txt", "b.txt"], TEXT_PAIR, HUNK, 1),
    Case("-w-x", ["--report", "-w-x", "a.txt", "b.txt"], TEXT_PAIR, HUNK, 1),
    Case("-xx", ["--report", "-xx", "a.txt", "b.txt"], TEXT_PAIR, HEX_RUN, 1),
    # Unknown switches, in both modes, and switches that cannot run.
    Case("an unknown switch", ["--report", "-q", "a.txt", "b.txt"], TEXT_PAIR, b"", 2,
         b"mirrorpane: unknown switch: -q\n" + TRY_HELP),
    Case("an unknown letter among known ones", ["--count", "-wq", "a.txt", "b.txt"], TEXT_PAIR,
         b"", 2, b"mirrorpane: unknown switch: -wq\n" + TRY_HELP),
    Case("an unknown long switch", ["a.txt", "--bogus", "--report", "b.txt"], TEXT_PAIR, b"", 2,
         b"mirrorpane: unknown switch: --bogus\n" + TRY_HELP),
    Case("an unknown switch, interactive", ["--bogus", "a.txt", "b.txt"], TEXT_PAIR, b"", 2,
         b"mirrorpane: unknown switch: --bogus\n" + TRY_HELP),
    Case("an unknown switch in a report", ["--report", "--bogus", "a.txt", "b.txt"], TEXT_PAIR,
         b"", 2, b"mirrorpane: unknown switch: --bogus\n" + TRY_HELP),
    Case("an unknown switch after --", ["--report", "-x", "--", "-q", "b.txt"],
         {"-q": FIVE, "b.txt": FIVE_TWO}, HUNK, 1),
    Case("--realign alone", ["--realign", "a.txt", "b.txt"], TEXT_PAIR, b"", 2,
         b"mirrorpane: --realign needs --report or --count\n" + TRY_HELP),
    Case("--config without its file", ["--report", "a.txt", "b.txt", "--config"], TEXT_PAIR, b"",
         2, b"mirrorpane: --config needs a file name\n" + TRY_HELP),
    Case("--config with a missing file", ["--report", "--config", "none.cnf", "a.txt", "b.txt"],
         TEXT_PAIR, b"", 2, b"mirrorpane: none.cnf: No such file or directory\n"),
    Case("--config with a missing file, interactive", ["--config", "none.cnf", "a.txt", "b.txt"],
         TEXT_PAIR, b"", 2, b"mirrorpane: none.cnf: No such file or directory\n"),
    # The view and the ignoring set outright, against a configuration that says otherwise.
    Case("--hex over the configuration's text view", ["--report", "--hex", "a.txt", "b.txt"],
         dict(TEXT_PAIR, **{CONFIG: config_text(view="ASCII")}), HEX_RUN, 1),
    Case("--hex80 after -x", ["--report", "-x", "--hex80", "a.txt", "b.txt"], TEXT_PAIR, HEX_RUN,
         1),
    Case("--text over the configuration's hex view", ["--report", "--text", "a.txt", "b.txt"],
         dict(TEXT_PAIR, **{XDG_CONFIG: config_text(view="Hex")}), HUNK, 1),
    Case("--text before -x", ["--report", "--text", "-x", "a.txt", "b.txt"], TEXT_PAIR, HUNK, 1),
    Case("the last of --text and --hex", ["--report", "--text", "--hex", "a.txt", "b.txt"],
         TEXT_PAIR, HEX_RUN, 1),
    Case("--text on a binary pair", ["--report", "--text", "a.bin", "b.bin"],
         {"a.bin": b"\x01\x02\n\x03\n", "b.bin": b"\x01\x02\n\x04\n"},
         b"2c2\n< \x03\n---\n> \x04\n", 1),
    Case("-x on the same binary pair", ["--report", "-x", "a.bin", "b.bin"],
         {"a.bin": b"\x01\x02\n\x03\n", "b.bin": b"\x01\x02\n\x04\n"},
         b"00000003 00000003 1 03 04\n", 1),
    Case("the configuration's ignoring", ["--report", "-x", "a.txt", "b.txt"],
         dict(BLANKS, **{CONFIG: IGNORING}), b"", 0),
    Case("--no-ignore over the configuration's ignoring",
         ["--report", "-x", "--no-ignore", "a.txt", "b.txt"], dict(BLANKS, **{CONFIG: IGNORING}),
         BLANKS_HUNK, 1),
    Case("--ignore over the configuration's", ["--report", "-x", "--ignore", "a.txt", "b.txt"],
         dict(BLANKS, **{CONFIG: config_text()}), b"", 0),
    Case("the last of --ignore and --no-ignore",
         ["--report", "-x", "--ignore", "--no-ignore", "a.txt", "b.txt"], BLANKS, BLANKS_HUNK, 1),
    Case("--config instead of the one found",
         ["--report", "--config", "conf/mine.cnf", "a.txt", "b.txt"],
         dict(BLANKS, **{CONFIG: config_text(), "conf/mine.cnf": config_text("ASCII", True)}),
         b"", 0),
    Case("--config=FILE", ["--report", "--config=conf/mine.cnf", "a.txt", "b.txt"],
         dict(TEXT_PAIR, **{"conf/mine.cnf": config_text(view="ASCII")}), HUNK, 1),
    Case("--no-config: the built-in hex view", ["--report", "--no-config", "a.txt", "b.txt"],
         dict(TEXT_PAIR, **{CONFIG: config_text(view="ASCII")}), HEX_RUN, 1),
    Case("--no-config: nothing ignored", ["--report", "--no-config", "-x", "a.txt", "b.txt"],
         dict(BLANKS, **{XDG_CONFIG: config_text("ASCII", True)}), BLANKS_HUNK, 1),
    Case("the last of --config and --no-config",
         ["--report", "--no-config", "--config", "mine.cnf", "a.txt", "b.txt"],
         dict(TEXT_PAIR, **{"mine.cnf": config_text(view="ASCII")}), HUNK, 1),
    # A directory on one side stands for the file of the other side's name in it.
    Case("a directory as file 2", ["--report", "-x", "a.txt", "dir"],
         {"a.txt": FIVE, "dir/a.txt": FIVE_TWO}, HUNK, 1),
    Case("a directory as file 2, with its slash", ["--report", "-x", "a.txt", "dir/"],
         {"a.txt": FIVE, "dir/a.txt": FIVE_TWO}, HUNK, 1),
    Case("a directory as file 1", ["--report", "-x", "dir", "sub/a.txt"],
         {"dir/a.txt": FIVE, "sub/a.txt": FIVE_TWO}, HUNK, 1),
    Case("a directory as file 1, with its slash", ["--count", "-x", "dir/", "a.txt"],
         {"dir/a.txt": FIVE, "a.txt": FIVE_TWO}, b"1 differing line in 1 run\n", 1),
    Case("a directory as file 1 without file 2's name in it", ["--report", "dir", "b.txt"],
         {"dir/a.txt": FIVE, "b.txt": FIVE_TWO}, b"", 2,
         b"mirrorpane: dir/b.txt: No such file or directory\n"),
    Case("two directories", ["--report", "dir", "sub/"], {"dir/a.txt": FIVE, "sub/a.txt": FIVE},
         b"", 2, b"mirrorpane: dir and sub/ are directories\n"),
    Case("two directories, interactive", ["dir", "sub"], {"dir/": None, "sub/": None}, b"", 2,
         b"mirrorpane: dir and sub are directories\n"),
    # --help and --version that cannot be written.
    Case("--help into a full device", ["--help"], {}, b"", 2,
         b"mirrorpane: standard output: write error\n", "/dev/full"),
    Case("--version into a full device", ["--version"], {}, b"", 2,
         b"mirrorpane: standard output: write error\n", "/dev/full"),
    Case("--help before an unknown switch", ["--help", "--bogus"], {}, b"", 2,
         b"mirrorpane: standard output: write error\n", "/dev/full"),
]

CASE_NAMED = {case.name: case for case in CASES + COMMAND_LINE_CASES}
assert len(CASE_NAMED) == len(CASES) + len(COMMAND_LINE_CASES), "two cases of one name"



class ReportTable(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="mp-report-")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_case(self, case):
        """Runs one case in a directory of its own; returns the finished process."""
        where = tempfile.mkdtemp(dir=self.scratch, prefix="case")
        for name, data in case.files.items():
            if name.endswith("/"):
                os.mkdir(os.path.join(where, name))
            elif name.endswith("|"):
                os.mkfifo(os.path.join(where, name[:-1]))
            else:
                os.makedirs(os.path.dirname(os.path.join(where, name)), exist_ok=True)
                with open(os.path.join(where, name), "wb") as f:
                    f.write(data)
        if case.to == "pipe":
            return run_program(case.args, where)
        with open(case.to, "wb") as out:
            return run_program(case.args, where, stdout=out)

    def check(self, case):
        done = self.run_case(case)
        out = done.stdout if case.to == "pipe" else case.out
        self.assertEqual((out, done.returncode, done.stderr), (case.out, case.status, case.err),
                         "mirrorpane " + " ".join(case.args))

    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name):
                self.check(case)

    def test_command_lines(self):
        for case in COMMAND_LINE_CASES:
            with self.subTest(case.name):
                self.check(case)

    def test_help_lists_every_switch(self):
        done = run_program(["--help"], self.scratch)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        for switch in (b"-x", b"-w", b"-1", b"-4", b"--text", b"--hex", b"--hex80", b"--ignore",
                       b"--no-ignore", b"--config FILE", b"--no-config", b"--report", b"--count",
                       b"--realign", b"--ignore-case", b"--ignore-pattern RE",
                       b"--strip-trailing-cr", b"--help", b"--version", b"--"):
            self.assertRegex(done.stdout, rb"\n  " + switch + rb"[ \n]", switch)

    # Exit status 2, not 1 (which says the files differ), and nothing on standard output.
    @unittest.skipUnless(os.path.exists(UNREADABLE), "no " + UNREADABLE)
    def test_a_read_error(self):
        for case in READ_ERROR_CASES:
            with self.subTest(case.name):
                self.check(case)

    @unittest.skipIf(os.geteuid() == 0, "root may read a file of mode 000")
    def test_an_unreadable_file(self):
        where = os.path.join(self.scratch, "unreadable")
        os.mkdir(where)
        for name in ("a.txt", "b.txt"):
            with open(os.path.join(where, name), "wb") as f:
                f.write(FIVE)
        os.chmod(os.path.join(where, "b.txt"), 0)
        done = run_program(text(), where)
        self.assertEqual((done.stdout, done.returncode, done.stderr),
                         (b"", 2, b"mirrorpane: b.txt: Permission denied\n"))


if __name__ == "__main__":
    report_common.main()
