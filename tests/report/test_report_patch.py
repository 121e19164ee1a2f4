#!/usr/bin/env python3
"""The text report is a patch: for random pairs of files, `patch` applied to file 1 with the
report of `--report -x` (with and without --realign) gives file 2 byte for byte, and the exit
status is 0 exactly when the files are equal. File 2 comes from file 1 by inserting, deleting and
changing runs of lines; the lines are of every length around the row width (80, 160), the files
end their lines with LF or CR LF (now and then both) and the last line now and then has no end;
pairs with empty files have a test of their own. --count gives the totals of the report's hunks.
With --realign a block inserted into (or deleted from) an otherwise equal pair is one "a" (or
"d") hunk at its place, and logs longer than the realignment's look-ahead that differ on every
other line in long stretches (each line its own time stamp), with runs inserted and deleted, some
longer than the look-ahead, patch as well. And the hex report of random bytes with runs of them
changed lists those runs.

MP_REPORT_SEED (20261225) and MP_REPORT_PAIRS (300) set the seed and the number of pairs. A
failure names the seed, the case and both files, which are kept.

Usage: test_report_patch.py --program MIRRORPANE"""

import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest

import report_common
from report_common import run_program

SEED = int(os.environ.get("MP_REPORT_SEED", "20261225"))
PAIRS = int(os.environ.get("MP_REPORT_PAIRS", "300"))
BLOCK_PAIRS = max(1, PAIRS // 5)
LOG_PAIRS = max(1, PAIRS // 60)
HEX_PAIRS = max(1, PAIRS // 5)

# Printable characters and the tab: no byte the text view would take for binary.
ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-_=+()\t"
# A few lines that recur, so that a realignment has false friends to pass over.
COMMON = ["", "}", "    return 0;", "end", "-" * 80, "x" * 160]
# Lengths at the edges of the rows, beside the ordinary short ones.
EDGE_LENGTHS = [79, 80, 81, 159, 160, 161, 240, 241]


HUNK_HEADER = re.compile(rb"^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$")


def random_line(rng):
    roll = rng.random()
    if roll < 0.15:
        return rng.choice(COMMON)
    if roll < 0.25:
        length = rng.choice(EDGE_LENGTHS)
    elif roll < 0.32:
        length = rng.randint(82, 400)
    else:
        length = rng.randint(1, 40)
    return "".join(rng.choice(ALPHABET) for _ in range(length))


def random_lines(rng, count):
    return [random_line(rng) for _ in range(count)]


def join(lines, rng, ends=None, last_end=True):
    """The bytes of `lines`, each ended by LF or CR LF (one kind for the file, or now and then
    either), the last one without an end unless `last_end`."""
    ends = ends or rng.choice(["\n", "\r\n", "\n", "\r\n", "mixed"])
    parts = []
    for k, line in enumerate(lines):
        end = rng.choice(["\n", "\r\n"]) if ends == "mixed" else ends
        parts.append(line + (end if k + 1 < len(lines) or last_end else ""))
    return "".join(parts).encode()


def edited(rng, lines):
    """`lines` with a few runs of lines inserted, deleted or changed."""
    lines = list(lines)
    for _ in range(rng.randint(1, 4)):
        at = rng.randint(0, len(lines))
        run = rng.choice([1, 1, 2, 3, 5, 12])
        what = rng.choice(["insert", "delete", "change"])
        if what == "insert":
            lines[at:at] = random_lines(rng, run)
        elif what == "delete":
            del lines[at:at + run]
        else:
            lines[at:at + run] = random_lines(rng, rng.randint(1, run + 2))
    return lines


def long_enough(data):
    """A file of fewer than 5 bytes is taken for binary even in the text view, an empty one too
    (their own test has the empty ones): such a file gets a line more."""
    return data + b"more text\n" if len(data) < 5 else data


def random_pair(rng):
    """File 1 and file 2 of one case."""
    count = rng.randint(2000, 4000) if rng.random() < 0.05 else rng.randint(1, 60)
    lines1 = random_lines(rng, count)
    ends1 = rng.choice(["\n", "\r\n", "mixed"])
    last1 = rng.random() > 0.2
    one = long_enough(join(lines1, rng, ends1, last1))
    roll = rng.random()
    if roll < 0.08:
        return one, one
    if roll < 0.16:  # the same lines, other ends
        return one, long_enough(join(lines1, rng, last_end=rng.random() > 0.2))
    # Mostly the same ends as file 1, so that the lines in between compare equal.
    ends2 = ends1 if rng.random() < 0.8 else None
    last2 = last1 if rng.random() < 0.7 else not last1
    return one, long_enough(join(edited(rng, lines1), rng, ends2, last2))


def log_pair(rng):
    """Two logs of more lines than the realignment looks ahead: in long stretches every other
    line (or every line, or two lines in three) of file 2 has a time stamp of its own, so that
    no three lines agree, and runs of lines are only in one file."""
    def entry(n):
        return "%02d:%02d:%02d.%06d event %d %s" % (n // 3600 % 24, n // 60 % 60, n % 60,
                                                   rng.randrange(10 ** 6), n % 9,
                                                   random_line(rng)[:30])
    lines1, lines2 = [], []
    every = 2  # every that many lines differ (0: none, a stretch where the files agree)
    for n in range(rng.randint(10500, 13000)):
        if rng.random() < 0.001:
            every = rng.choice([0, 1, 2, 2, 3, 3])
        line = entry(n)
        lines1.append(line)
        lines2.append(entry(n) if every and n % every == 0 else line)
        if rng.random() < 0.0005:  # a run only one file has, now and then past the look-ahead
            run = rng.choice([3, 40, 600, 10500])
            (lines1 if rng.random() < 0.5 else lines2).extend(entry(n) for _ in range(run))
    ends = rng.choice(["\n", "\r\n"])
    return join(lines1, rng, ends), join(lines2, rng, ends)


def totals_line(differing, runs, unit):
    """--count's line: "1 differing line in 1 run", "2 differing lines in 3 runs"."""
    return b"%d differing %s%s in %d run%s\n" % (differing, unit, b"" if differing == 1 else b"s",
                                                runs, b"" if runs == 1 else b"s")


def hex_line(offset1, offset2, length, bytes1, bytes2):
    """A line of the hex report."""
    def shown(data):
        return data[:16].hex().encode() + (b"..." if len(data) > 16 else b"") if data else b"-"
    return b"%08x %08x %d %s %s\n" % (offset1, offset2, length, shown(bytes1), shown(bytes2))


class ReportPatch(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="mp-report-patch-")
        self.failed = False

    def tearDown(self):
        if not self.failed:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def fail_case(self, case, where, message, report=b""):
        """Fails naming the seed, the case and the files, which are kept, with the report (its
        start, when it is long)."""
        self.failed = True
        path = os.path.join(where, "failed-report")
        with open(path, "wb") as f:
            f.write(report)
        shown = report[:3000].decode("latin-1") + ("..." if len(report) > 3000 else "")
        self.fail("seed %d, case %d: %s\n  file 1: %s\n  file 2: %s\n  report (%s):\n%s"
                  % (SEED, case, message, os.path.join(where, "one"), os.path.join(where, "two"),
                     path, shown))

    def write_pair(self, name, one, two):
        where = os.path.join(self.scratch, name)
        os.mkdir(where)
        for file_name, data in (("one", one), ("two", two)):
            with open(os.path.join(where, file_name), "wb") as f:
                f.write(data)
        return where

    def report(self, case, where, switches):
        """The text report of the pair in `where`; checks its exit status and standard error."""
        done = run_program(["--report", "-x"] + switches + ["one", "two"], where)
        with open(os.path.join(where, "one"), "rb") as f1, open(os.path.join(where, "two"),
                                                                 "rb") as f2:
            expected = 0 if f1.read() == f2.read() else 1
        if done.returncode != expected or done.stderr:
            self.fail_case(case, where, "%s: exit status %d (not %d), standard error %r"
                           % (" ".join(switches) or "no switch", done.returncode, expected,
                              done.stderr), done.stdout)
        if expected == 0 and done.stdout:
            self.fail_case(case, where, "a report of equal files", done.stdout)
        return done.stdout

    def check_count(self, case, where, switches, report):
        """--count gives the totals of the report's hunks."""
        differing = runs = 0
        for line in report.split(b"\n"):
            match = HUNK_HEADER.match(line)
            if match:
                first1, last1, kind, first2, last2 = match.groups()
                lines1 = 0 if kind == b"a" else int(last1 or first1) - int(first1) + 1
                lines2 = 0 if kind == b"d" else int(last2 or first2) - int(first2) + 1
                differing += max(lines1, lines2)
                runs += 1
        want = totals_line(differing, runs, b"line")
        done = run_program(["--count", "-x"] + switches + ["one", "two"], where)
        if (done.stdout, done.returncode) != (want, 1 if runs else 0):
            self.fail_case(case, where, "--count %s: %r, exit status %d, not %r"
                           % (" ".join(switches), done.stdout, done.returncode, want), report)

    def check_patch(self, case, where, switches):
        """The report applied to file 1 gives file 2, and --count counts its hunks."""
        report = self.report(case, where, switches)
        self.check_count(case, where, switches, report)
        if not report:
            return
        name = "report" + "".join(switches)
        with open(os.path.join(where, name), "wb") as f:
            f.write(report)
        out = os.path.join(where, "out" + "".join(switches))
        # Not -s: patch says so when it applies a hunk elsewhere than at the line it names,
        # which would hide a wrong line number.
        done = subprocess.run(["patch", "--binary", "-o", out, "-r", "-", "one", name], cwd=where,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        said = done.stdout.decode("latin-1") + done.stderr.decode("latin-1")
        if done.returncode != 0 or "Hunk" in said:
            self.fail_case(case, where, "patch %s: status %d: %s"
                           % (" ".join(switches), done.returncode, said), report)
        with open(out, "rb") as f1, open(os.path.join(where, "two"), "rb") as f2:
            if f1.read() != f2.read():
                self.fail_case(case, where, "patch %s: %s differs from file 2"
                               % (" ".join(switches), out), report)

    def test_the_report_patches_file_1_into_file_2(self):
        for case in range(PAIRS):
            rng = random.Random(SEED * 1000003 + case)
            one, two = random_pair(rng)
            where = self.write_pair("case%d" % case, one, two)
            for switches in (["--realign"], []):
                self.check_patch(case, where, switches)
            shutil.rmtree(where)

    def test_a_realigned_log_that_differs_every_other_line_patches(self):
        for case in range(LOG_PAIRS):
            rng = random.Random(SEED * 1000003 + 3 * PAIRS + case)
            one, two = log_pair(rng)
            where = self.write_pair("log%d" % case, one, two)
            self.check_patch(case, where, ["--realign"])
            shutil.rmtree(where)

    def test_empty_files(self):
        rng = random.Random(SEED)
        try:
            for case in range(7):
                text = long_enough(join(random_lines(rng, rng.randint(1, 6)), rng))
                one, two = ((b"", text), (text, b""), (b"", b""))[case % 3]
                where = self.write_pair("empty%d" % case, one, two)
                for switches in (["--realign"], []):
                    self.check_patch(case, where, switches)
        finally:
            self.failed = False  # no files kept for a known failure

    def test_the_hex_report_lists_the_runs_of_differing_bytes(self):
        """Random bytes with runs of changed bytes put in (next to the 1 MiB blocks of the scan
        now and then), file 2 now and then longer or shorter: the hex report and the count
        against the runs as they were made."""
        for case in range(HEX_PAIRS):
            rng = random.Random(SEED * 1000003 + 2 * PAIRS + case)
            size = rng.randint(1 << 20, 12 << 20) if rng.random() < 0.2 else rng.randint(0, 5000)
            one = rng.randbytes(size)
            two = bytearray(one)
            runs = []  # (start, length), in order, apart
            at = 0
            for _ in range(rng.randint(0, 8)):
                if size > (1 << 20) and rng.random() < 0.5:
                    start = (rng.randint(at >> 20, size >> 20) << 20) + rng.randint(-40, 40)
                else:
                    start = rng.randint(at, at + max(size - at, 0) // 2)
                length = rng.randint(1, 3000) if rng.random() < 0.2 else rng.randint(1, 40)
                start = max(start, at)
                length = min(length, size - start)
                if length <= 0:
                    break
                for k in range(start, start + length):
                    two[k] ^= rng.randint(1, 255)
                runs.append((start, length))
                at = start + length + 1
            roll = rng.random()
            if roll < 0.3:
                two += rng.randbytes(rng.randint(1, 100))
            elif roll < 0.6:
                del two[rng.randint(0, size):]
            two = bytes(two)
            lines = []
            common = min(len(one), len(two))
            for start, length in runs:
                length = min(length, common - start)
                if length > 0:
                    lines.append(hex_line(start, start, length, one[start:start + length],
                                          two[start:start + length]))
            if len(one) != len(two):
                lines.append(hex_line(common, common, abs(len(one) - len(two)), one[common:],
                                      two[common:]))
            want = b"".join(lines)
            differing = sum(int(line.split(b" ")[2]) for line in lines)
            where = self.write_pair("hex%d" % case, one, two)
            for args, out in ((["--report"], want),
                              (["--count"],
                               totals_line(differing, len(lines), b"byte"))):
                done = run_program(args + ["one", "two"], where)
                if (done.stdout, done.returncode, done.stderr) != (out, 1 if lines else 0, b""):
                    self.fail_case(case, where, "%s: exit status %d, standard error %r; "
                                   "wanted:\n%s" % (args[0], done.returncode, done.stderr,
                                                     out.decode()), done.stdout)
            shutil.rmtree(where)

    def test_an_inserted_or_deleted_block_is_one_hunk(self):
        for case in range(BLOCK_PAIRS):
            rng = random.Random(SEED * 1000003 + PAIRS + case)
            # Lines that differ from each other, and a block of lines found nowhere else.
            count = rng.randint(1000, 3000) if rng.random() < 0.1 else rng.randint(1, 60)
            lines = ["line %d %s" % (n, random_line(rng)) for n in range(count)]
            k = rng.randint(300, 700) if rng.random() < 0.1 else rng.randint(1, 20)
            block = ["new %d %s" % (n, random_line(rng)) for n in range(k)]
            at = rng.randint(0, count)
            ends = rng.choice(["\n", "\r\n"])
            without = join(lines, rng, ends)
            within = join(lines[:at] + block + lines[at:], rng, ends)
            added = "%d,%d" % (at + 1, at + k) if k > 1 else "%d" % (at + 1)
            for name, one, two, header, mark in (
                    ("insert", without, within, "%da%s" % (at, added), b">"),
                    ("delete", within, without, "%sd%d" % (added, at), b"<")):
                where = self.write_pair("block%d-%s" % (case, name), one, two)
                report = self.report(case, where, ["--realign"])
                lines_out = report.split(b"\n")
                headers = [line for line in lines_out if line[:1].isdigit()]
                body = [line for line in lines_out if line[:1] in (b"<", b">")]
                want = [mark + b" " + line.encode() + ends.encode().rstrip(b"\n")
                        for line in block]
                if headers != [header.encode()] or body != want:
                    self.fail_case(case, where, "%s of %d lines after line %d: not the one "
                                   "hunk %s" % (name, k, at, header), report)
                shutil.rmtree(where)


if __name__ == "__main__":
    report_common.main()
