"""The command line shared by the end-to-end test scripts: the binaries under test."""

import argparse
import sys
import unittest

ARGS = argparse.Namespace(program=None, probe=None, build_dir=None)


def main():
    """Parses --program/--probe/--build-dir, then runs the unittest cases of the calling script."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--probe")
    parser.add_argument("--build-dir")
    args, rest = parser.parse_known_args()
    ARGS.program, ARGS.probe, ARGS.build_dir = args.program, args.probe, args.build_dir
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest)
