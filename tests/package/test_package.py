"""The Debian package as dpkg-buildpackage makes it from a copy of the tree in a scratch
directory: lintian finds no fault in it or in its source, its name and control fields, its
dependencies as dpkg-shlibdeps computed them (the shared C++ runtime among them), what the
distribution's hardening flags leave in the binary, its exact file list, and the program unpacked
from it into a scratch root, which finds its help there (F1 in tmux) and its manual page. A
changelog that names another version than the program stops the build.

Nothing is written into the source tree. Each build step runs in a process group of its own with
a time limit, and the whole group is ended when the step ends, times out or the test is stopped."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_common  # noqa: E402
from tmux_harness import TmuxServer  # noqa: E402

ARGS = argparse.Namespace(source_dir=None)

BUILD_SECONDS = 600
LINT_SECONDS = 300

# Every file of the package, with its mode; every directory is drwxr-xr-x.
EXPECTED_FILES = {
    "./usr/bin/mirrorpane": "-rwxr-xr-x",
    "./usr/share/mirrorpane/MirrPane.Hlp": "-rw-r--r--",
    "./usr/share/mirrorpane/MirrPane.ASC": "-rw-r--r--",
    "./usr/share/man/man1/mirrorpane.1.gz": "-rw-r--r--",
    "./usr/share/doc/mirrorpane/copyright": "-rw-r--r--",
    "./usr/share/doc/mirrorpane/changelog.gz": "-rw-r--r--",
    "./usr/share/lintian/overrides/mirrorpane": "-rw-r--r--",
}

# The Debian package of each library the program may link.
LIBRARY_PACKAGES = {
    "libc.so.6": "libc6",
    "libm.so.6": "libc6",
    "libstdc++.so.6": "libstdc++6",
    "libgcc_s.so.1": "libgcc-s1",
    "libpcre2-8.so.0": "libpcre2-8-0",
}

VERSION_LINE = re.compile(r'ProgramVersion = "([^"]+)"')


def run(*command, **kwargs):
    return subprocess.run(list(command), capture_output=True, text=True, check=True, **kwargs)


def program_version(tree):
    with open(os.path.join(tree, "src", "base", "version.h")) as f:
        return VERSION_LINE.search(f.read()).group(1)


def copy_tree(dest):
    """Copies the files git knows of, tracked or new and not ignored, as the working tree has them
    now: what a clean clone holds once they are committed, and no build products."""
    listed = run("git", "-C", ARGS.source_dir, "ls-files", "-z", "--cached", "--others",
                 "--exclude-standard").stdout
    for name in filter(None, listed.split("\0")):
        source = os.path.join(ARGS.source_dir, name)
        if not os.path.lexists(source):
            continue  # removed from the working tree and not yet from the index
        target = os.path.join(dest, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)


def tool_environment(scratch):
    """The environment of the packaging tools: none of the caller's build options or flags, which
    would change the package (nostrip, noopt, another compiler), and temporary files in scratch."""
    flags = {"CC", "CXX", "CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS", "MFLAGS"}
    env = {name: value for name, value in os.environ.items()
           if name not in flags and not name.startswith(("DEB_", "MAKE", "CMAKE_"))}
    env.update(TMPDIR=os.path.join(scratch, "tmp"), LC_ALL="C.UTF-8")
    os.makedirs(env["TMPDIR"], exist_ok=True)
    return env


def run_step(command, cwd, log, scratch, seconds):
    """Runs one step in a process group of its own, its output into `log`, and ends the whole
    group when the step ends, runs out of time or the test is stopped. The leader is reaped only
    after that, so that its group id cannot meanwhile be another group's. Returns the status."""
    with open(log, "w") as out:
        step = subprocess.Popen(command, cwd=cwd, env=tool_environment(scratch),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
    deadline = time.monotonic() + seconds
    try:
        while os.waitid(os.P_PID, step.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None:
            if time.monotonic() > deadline:
                raise AssertionError("%s took more than %d s" % (command[0], seconds))
            time.sleep(0.1)
    finally:
        try:
            os.killpg(step.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        step.wait()
    return step.returncode


def tail(log, lines=40):
    with open(log) as f:
        return "".join(f.readlines()[-lines:])


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="mp-package-")
        try:
            cls.build()
        except BaseException:
            shutil.rmtree(cls.scratch, True)
            raise

    @classmethod
    def build(cls):
        # dpkg-source and dpkg-buildpackage write next to the tree: into the scratch directory.
        cls.tree = os.path.join(cls.scratch, "mirrorpane")
        copy_tree(cls.tree)
        cls.version = program_version(cls.tree)
        cls.arch = run("dpkg", "--print-architecture").stdout.strip()
        # The source package first, from the untouched copy, for lintian to check as well.
        for step, command in (("source", ["dpkg-source", "--build", "."]),
                              ("binary", ["dpkg-buildpackage", "-us", "-uc", "-b", "-jauto"])):
            log = os.path.join(cls.scratch, step + ".log")
            if run_step(command, cls.tree, log, cls.scratch, BUILD_SECONDS) != 0:
                raise AssertionError("%s failed:\n%s" % (" ".join(command), tail(log)))
        cls.debs = sorted(name for name in os.listdir(cls.scratch) if name.endswith(".deb"))
        cls.deb = os.path.join(cls.scratch, "mirrorpane_%s_%s.deb" % (cls.version, cls.arch))
        cls.root = os.path.join(cls.scratch, "root")
        run("dpkg-deb", "-x", cls.deb, cls.root)
        cls.program = os.path.join(cls.root, "usr", "bin", "mirrorpane")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, True)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_lintian_finds_no_fault(self):
        # The binary upload (the package, its debug symbols, the build record) and the source.
        # Every error and warning is a fault, and so is any hardening tag, which lintian gives
        # only as information; the other notes are shown.
        log = os.path.join(self.scratch, "lintian.log")
        checked = ["mirrorpane_%s_%s.changes" % (self.version, self.arch),
                   "mirrorpane_%s.dsc" % self.version]
        status = run_step(["lintian", "--pedantic", "--display-info", "--fail-on", "none",
                           "--no-tag-display-limit"] + checked,
                          self.scratch, log, self.scratch, LINT_SECONDS)
        with open(log) as f:
            output = f.read()
        self.assertEqual(status, 0, output)
        faults = [line for line in output.splitlines()
                  if re.match(r"^[EW]: |^[A-Z]: [^:\s]+(?: [a-z]+)?: hardening-", line)]
        notes = [line for line in output.splitlines() if re.match(r"^[A-Z]: ", line)]
        if notes:
            sys.stderr.write("lintian:\n%s\n" % "\n".join(notes))
        self.assertEqual(faults, [], "\n".join(faults))

    def test_name_and_control_fields(self):
        self.assertEqual(self.debs, ["mirrorpane-dbgsym_%s_%s.deb" % (self.version, self.arch),
                                     "mirrorpane_%s_%s.deb" % (self.version, self.arch)])
        self.assertEqual(self.field("Package"), "mirrorpane")
        self.assertEqual(self.field("Version"), self.version)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        # The description's lines fit a terminal: the summary and each line after it.
        for line in self.field("Description").splitlines():
            self.assertLessEqual(len(line), 79, line)

    def test_dependencies_are_the_binary_libraries(self):
        # dpkg-shlibdeps names each library package with the least version the binary needs;
        # the C++ runtime is the system's shared one, so that its updates reach the program.
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]",
                            run("readelf", "-d", self.program).stdout)
        self.assertIn("libstdc++.so.6", needed)
        unknown = set(needed) - set(LIBRARY_PACKAGES)
        self.assertEqual(unknown, set(), "a library of unknown package: add it to the table")
        depends = [d.strip() for d in self.field("Depends").split(",") if d.strip()]
        self.assertEqual({d.split()[0] for d in depends},
                         {LIBRARY_PACKAGES[library] for library in needed}, depends)
        for d in depends:
            self.assertRegex(d, r"^[\w.+-]+ \(>= [^)]+\)$")

    def test_binary_carries_the_hardening_of_the_build_flags(self):
        elf = run("readelf", "--file-header", "--program-headers", "--dynamic", "--dyn-syms",
                  "--wide", self.program).stdout
        dynamic = "\n".join(line for line in elf.splitlines() if "(FLAGS" in line)
        functions = set(re.findall(r"\s(__\w+_chk)@", elf))
        cases = (
            ("position-independent executable",
             re.search(r"Type:\s+DYN", elf) and "PIE" in dynamic),
            ("read-only relocations", "GNU_RELRO" in elf),
            ("immediate binding", "BIND_NOW" in dynamic or re.search(r"\bNOW\b", dynamic)),
            ("stack protector", "__stack_chk_fail@" in elf),
            ("fortified functions", bool(functions)),
        )
        for feature, present in cases:
            with self.subTest(feature=feature):
                self.assertTrue(present, "dynamic flags: %s, checked functions: %s"
                                % (dynamic, sorted(functions)))

    def test_file_list(self):
        files = {}
        for line in run("dpkg-deb", "-c", self.deb).stdout.splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
            else:
                files[path] = mode
        self.assertEqual(files, EXPECTED_FILES)

    def test_unpacked_copy_runs_with_its_help_and_manual_page(self):
        work = os.path.join(self.scratch, "work")
        os.makedirs(work)
        self.assertIn(", stripped", run("file", self.program).stdout)
        self.assertEqual(run(self.program, "--version").stdout.split()[-1], self.version)
        usage = subprocess.run([self.program, "--help"], capture_output=True, text=True)
        self.assertEqual(usage.returncode, 0, usage.stderr)
        self.assertIn("--report", usage.stdout)

        page = os.path.join(self.root, "usr", "share", "man", "man1", "mirrorpane.1.gz")
        env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
        rendered = run("man", "-l", page, env=env).stdout.splitlines()
        self.assertIn("MIRRORPANE(1)", rendered[0])
        self.assertIn("Mirrorpane %s" % self.version, rendered[-1])

        tmux = TmuxServer()
        self.addCleanup(tmux.kill)
        e2e_common.check_help_of_copy(self, tmux, program=self.program, work=work)

    def test_a_changelog_of_another_version_stops_the_build(self):
        # The program's version moved on and the changelog did not: no package is made, rather
        # than one that calls the new program by the old version.
        scratch = os.path.join(self.scratch, "drift")
        tree = os.path.join(scratch, "mirrorpane")
        copy_tree(tree)
        header = os.path.join(tree, "src", "base", "version.h")
        with open(header) as f:
            text = f.read()
        moved = self.version + ".1"
        with open(header, "w") as f:
            f.write(VERSION_LINE.sub('ProgramVersion = "%s"' % moved, text))
        log = os.path.join(scratch, "binary.log")
        status = run_step(["dpkg-buildpackage", "-us", "-uc", "-b"], tree, log, scratch,
                          BUILD_SECONDS)
        self.assertNotEqual(status, 0, tail(log))
        self.assertIn("debian/changelog is at %s but src/base/version.h at '%s'"
                      % (self.version, moved), tail(log))
        self.assertEqual([name for name in os.listdir(scratch) if name.endswith(".deb")], [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    args, rest = parser.parse_known_args()
    ARGS.source_dir = os.path.abspath(args.source_dir)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
