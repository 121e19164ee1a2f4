"""The Debian package made with cpack from a build tree: its name and control fields, its
dependencies as dpkg-shlibdeps computed them, its exact file list, and the program unpacked
from it into a scratch root, which finds its help there (F1 in tmux) and its manual page."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_common  # noqa: E402
from tmux_harness import TmuxServer  # noqa: E402

ARGS = argparse.Namespace(build_dir=None, program=None)

# Every file of the package, with its mode; every directory is drwxr-xr-x.
EXPECTED_FILES = {
    "./usr/bin/mirrorpane": "-rwxr-xr-x",
    "./usr/share/mirrorpane/MirrPane.Hlp": "-rw-r--r--",
    "./usr/share/mirrorpane/MirrPane.ASC": "-rw-r--r--",
    "./usr/share/man/man1/mirrorpane.1.gz": "-rw-r--r--",
    "./usr/share/doc/mirrorpane/copyright": "-rw-r--r--",
}


def run(*command, **kwargs):
    return subprocess.run(list(command), capture_output=True, text=True, check=True, **kwargs)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="mp-package-")
        out = os.path.join(cls.scratch, "out")
        config = os.path.join(ARGS.build_dir, "CPackConfig.cmake")
        made = subprocess.run(["cpack", "--config", config, "-G", "DEB", "-B", out],
                              capture_output=True, text=True, cwd=ARGS.build_dir)
        if made.returncode != 0:
            shutil.rmtree(cls.scratch, True)
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        cls.debs = sorted(name for name in os.listdir(out) if name.endswith(".deb"))
        cls.deb = os.path.join(out, cls.debs[0]) if cls.debs else None
        cls.version = run(ARGS.program, "--version").stdout.split()[-1]
        cls.arch = run("dpkg", "--print-architecture").stdout.strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, True)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).stdout.strip()

    def test_name_and_control_fields(self):
        self.assertEqual(self.debs, ["mirrorpane_%s_%s.deb" % (self.version, self.arch)])
        self.assertEqual(self.field("Package"), "mirrorpane")
        self.assertEqual(self.field("Version"), self.version)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        # The description's lines fit a terminal: the summary and each line after it.
        for line in self.field("Description").splitlines():
            self.assertLessEqual(len(line), 79, line)

    def test_dependencies_are_the_binary_libraries(self):
        # dpkg-shlibdeps names each library package with the least version the binary needs:
        # libc6 always, the C++ runtime's package only when the binary links it as a shared one.
        depends = [d.strip() for d in self.field("Depends").split(",") if d.strip()]
        names = {d.split()[0] for d in depends}
        needed = run("objdump", "-p", ARGS.program).stdout
        wanted = {"libc6"} | ({"libstdc++6"} if "libstdc++.so.6" in needed else set())
        self.assertEqual(names, wanted, depends)
        for d in depends:
            self.assertRegex(d, r"^[\w.+-]+ \(>= [^)]+\)$")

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
        root = os.path.join(self.scratch, "root")
        work = os.path.join(self.scratch, "work")
        os.makedirs(work)
        run("dpkg-deb", "-x", self.deb, root)
        program = os.path.join(root, "usr", "bin", "mirrorpane")
        self.assertIn(", stripped", run("file", program).stdout)
        self.assertEqual(run(program, "--version").stdout.split()[-1], self.version)

        page = os.path.join(root, "usr", "share", "man", "man1", "mirrorpane.1.gz")
        env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
        rendered = run("man", "-l", page, env=env).stdout.splitlines()
        self.assertIn("MIRRORPANE(1)", rendered[0])

        tmux = TmuxServer()
        self.addCleanup(tmux.kill)
        e2e_common.check_help_of_copy(self, tmux, program, work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program", required=True)
    args, rest = parser.parse_known_args()
    ARGS.build_dir, ARGS.program = os.path.abspath(args.build_dir), os.path.abspath(args.program)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
