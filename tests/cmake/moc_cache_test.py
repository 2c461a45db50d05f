#!/usr/bin/env python3
"""cmake/moc-cached.py against the real moc: reuse across clones, and never a stale output.

  moc_cache_test.py <moc-cached.py> <moc> <Qt Core's include folders, ;-separated>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

WRAPPER, REAL_MOC = sys.argv[1], sys.argv[2]
QT_INCLUDES = ["-I" + d for d in sys.argv[3].split(";") if d]

HEADER = """#pragma once
#include <QObject>
#include "extra.h"
class Thing : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void first();
    EXTRA_METHOD
};
"""


class MocCacheTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="moc-cache-test-")
        self.cache = os.path.join(self.top, "cache")
        self.calls = os.path.join(self.top, "calls")
        # The real moc behind a counter, so a test sees whether it ran.
        self.moc = os.path.join(self.top, "moc")
        with open(self.moc, "w") as f:
            f.write('#!/bin/sh\necho run >> "%s"\nexec "%s" "$@"\n' % (self.calls, REAL_MOC))
        os.chmod(self.moc, 0o755)

    def tearDown(self):
        shutil.rmtree(self.top)

    def clone(self, name, extra="#define EXTRA_METHOD\n"):
        source = os.path.join(self.top, name)
        os.makedirs(os.path.join(source, "src"))
        os.makedirs(os.path.join(source, "build", "gen"))
        with open(os.path.join(source, "src", "Thing.h"), "w") as f:
            f.write(HEADER)
        self.write_extra(source, extra)
        return source

    def write_extra(self, source, text):
        with open(os.path.join(source, "src", "extra.h"), "w") as f:
            f.write(text)

    def run_moc(self, source, env_cache=None, header="Thing.h"):
        build = os.path.join(source, "build")
        out = os.path.join(build, "gen", "moc_Thing.cpp")
        args = ["-I" + os.path.join(source, "src")] + QT_INCLUDES + [
            "--output-json", "--output-dep-file", "-o", out, os.path.join(source, "src", header)]
        env = dict(os.environ, ORVEL_MOC_CACHE=env_cache or self.cache)
        done = subprocess.run([sys.executable, WRAPPER, source, build, self.moc] + args, env=env,
                              capture_output=True, text=True)
        outputs = {}
        for suffix in ("", ".json", ".d"):
            if os.path.exists(out + suffix):
                with open(out + suffix) as f:
                    outputs[suffix] = f.read()
        return done, outputs

    def moc_runs(self):
        if not os.path.exists(self.calls):
            return 0
        with open(self.calls) as f:
            return len(f.readlines())

    def test_another_clone_reuses_the_output_with_its_own_paths(self):
        first = self.clone("first")
        second = self.clone("second")
        done, one = self.run_moc(first)
        self.assertEqual(done.returncode, 0, done.stderr)
        done, two = self.run_moc(second)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.moc_runs(), 1)
        self.assertEqual(one[""], two[""])
        self.assertEqual(one[".json"], two[".json"])
        self.assertIn(os.path.join(second, "src", "extra.h"), two[".d"])
        self.assertNotIn(first, two[".d"])
        self.assertTrue(two[".d"].startswith(os.path.join(second, "build", "gen", "moc_Thing.cpp") + ":"))

    def test_a_changed_file_that_moc_read_runs_moc_again(self):
        cases = [
            ("a macro the header uses", "#define EXTRA_METHOD Q_INVOKABLE void second();\n", "second"),
            ("a comment only", "// nothing new\n#define EXTRA_METHOD\n", None),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                source = self.clone("changed-" + str(cases.index((what, text, expected))))
                done, before = self.run_moc(source)
                self.assertEqual(done.returncode, 0, done.stderr)
                runs = self.moc_runs()
                self.write_extra(source, text)
                done, after = self.run_moc(source)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(self.moc_runs(), runs + 1)
                if expected:
                    self.assertNotIn(expected, before[""])
                    self.assertIn(expected, after[""])
                # Back to the first text: the first result is still there.
                self.write_extra(source, "#define EXTRA_METHOD\n")
                done, again = self.run_moc(source)
                self.assertEqual(self.moc_runs(), runs + 1)
                self.assertEqual(again[""], before[""])

    def test_a_failing_moc_fails_and_stores_nothing(self):
        source = self.clone("broken")
        with open(os.path.join(source, "src", "Thing.h"), "w") as f:
            f.write(HEADER.replace("EXTRA_METHOD", "Q_PROPERTY(int)"))
        done, _ = self.run_moc(source)
        self.assertNotEqual(done.returncode, 0)
        done, _ = self.run_moc(source)
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(self.moc_runs(), 2)

    def test_off_runs_moc_every_time(self):
        source = self.clone("off")
        for _ in range(2):
            done, out = self.run_moc(source, env_cache="off")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Thing", out[""])
        self.assertEqual(self.moc_runs(), 2)
        self.assertFalse(os.path.exists(self.cache))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
