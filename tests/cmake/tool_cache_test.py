#!/usr/bin/env python3
"""The tool cache against the real moc and qmlcachegen: reuse across clones, never a stale output.

  tool_cache_test.py <cmake folder> <moc> <Qt Core's include folders, ;-separated> <qmlcachegen>
                     <Qt's QML import folder>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CMAKE_DIR, REAL_MOC, REAL_QMLCACHEGEN, QT_QML = sys.argv[1], sys.argv[2], sys.argv[4], sys.argv[5]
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


class CachedToolTest(unittest.TestCase):
    """A temporary folder with a cache, and the real tool behind a counter of its runs."""

    REAL = None

    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="tool-cache-test-")
        self.cache = os.path.join(self.top, "cache")
        self.calls = os.path.join(self.top, "calls")
        self.tool = os.path.join(self.top, "tool")
        with open(self.tool, "w") as f:
            f.write('#!/bin/sh\necho run >> "%s"\nexec "%s" "$@"\n' % (self.calls, self.REAL))
        os.chmod(self.tool, 0o755)

    def tearDown(self):
        shutil.rmtree(self.top)

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def run_wrapper(self, script, source, args, env_cache=None):
        env = dict(os.environ, ORVEL_TOOL_CACHE=env_cache or self.cache)
        return subprocess.run([sys.executable, "-B", os.path.join(CMAKE_DIR, script), source,
                               os.path.join(source, "build"), self.tool] + args,
                              env=env, capture_output=True, text=True)

    def tool_runs(self):
        if not os.path.exists(self.calls):
            return 0
        with open(self.calls) as f:
            return len(f.readlines())


class MocCacheTest(CachedToolTest):
    REAL = REAL_MOC

    def clone(self, name, extra="#define EXTRA_METHOD\n"):
        source = os.path.join(self.top, name)
        os.makedirs(os.path.join(source, "build", "gen"))
        self.write(os.path.join(source, "src", "Thing.h"), HEADER)
        self.write_extra(source, extra)
        return source

    def write_extra(self, source, text):
        self.write(os.path.join(source, "src", "extra.h"), text)

    def run_moc(self, source, env_cache=None, header="Thing.h"):
        build = os.path.join(source, "build")
        out = os.path.join(build, "gen", "moc_Thing.cpp")
        args = ["-I" + os.path.join(source, d) for d in ("early", "src", "late")] + QT_INCLUDES + [
            "--output-json", "--output-dep-file", "-o", out, os.path.join(source, "src", header)]
        done = self.run_wrapper("moc-cached.py", source, args, env_cache)
        outputs = {}
        for suffix in ("", ".json", ".d"):
            if os.path.exists(out + suffix):
                with open(out + suffix) as f:
                    outputs[suffix] = f.read()
        return done, outputs

    def test_another_clone_reuses_the_output_with_its_own_paths(self):
        first = self.clone("first")
        second = self.clone("second")
        done, one = self.run_moc(first)
        self.assertEqual(done.returncode, 0, done.stderr)
        done, two = self.run_moc(second)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.tool_runs(), 1)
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
                runs = self.tool_runs()
                self.write_extra(source, text)
                done, after = self.run_moc(source)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(self.tool_runs(), runs + 1)
                if expected:
                    self.assertNotIn(expected, before[""])
                    self.assertIn(expected, after[""])
                # Back to the first text: the first result is still there.
                self.write_extra(source, "#define EXTRA_METHOD\n")
                done, again = self.run_moc(source)
                self.assertEqual(self.tool_runs(), runs + 1)
                self.assertEqual(again[""], before[""])

    def test_a_header_added_earlier_on_the_include_path_runs_moc_again(self):
        # extra.h is found in the last folder, after the header's own (which is searched first).
        source = self.clone("shadowed")
        os.makedirs(os.path.join(source, "late"))
        os.rename(os.path.join(source, "src", "extra.h"), os.path.join(source, "late", "extra.h"))
        done, before = self.run_moc(source)
        self.assertEqual(done.returncode, 0, done.stderr)
        runs = self.tool_runs()
        self.write(os.path.join(source, "early", "extra.h"), "#define EXTRA_METHOD Q_INVOKABLE void early();\n")
        done, after = self.run_moc(source)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.tool_runs(), runs + 1)
        self.assertNotIn("early", before[""])
        self.assertIn("early", after[""])
        self.assertIn(os.path.join(source, "early", "extra.h"), after[".d"])

    def test_another_build_of_the_tool_runs_it_again(self):
        source = self.clone("rebuilt-tool")
        self.run_moc(source)
        runs = self.tool_runs()
        with open(self.tool, "a") as f:
            f.write("# another build\n")
        done, _ = self.run_moc(source)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.tool_runs(), runs + 1)

    def test_a_failing_moc_fails_and_stores_nothing(self):
        source = self.clone("broken")
        self.write(os.path.join(source, "src", "Thing.h"), HEADER.replace("EXTRA_METHOD", "Q_PROPERTY(int)"))
        done, _ = self.run_moc(source)
        self.assertNotEqual(done.returncode, 0)
        done, _ = self.run_moc(source)
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(self.tool_runs(), 2)

    def test_off_runs_moc_every_time(self):
        source = self.clone("off")
        for _ in range(2):
            done, out = self.run_moc(source, env_cache="off")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Thing", out[""])
        self.assertEqual(self.tool_runs(), 2)
        self.assertFalse(os.path.exists(self.cache))


class QmlcachegenCacheTest(CachedToolTest):
    """A module My.Mod with Thing.qml, which uses its sibling Helper.qml, as qt_add_qml_module lays it out."""

    REAL = REAL_QMLCACHEGEN
    THING = "import QtQuick\nItem {\n    property int n: 1\n    function twice() { return n * 2 }\n    Helper {}\n}\n"
    HELPER = "import QtQuick\nItem { property int size: 3 }\n"

    def clone(self, name):
        source = os.path.join(self.top, name)
        for file, text in (("Thing.qml", self.THING), ("Helper.qml", self.HELPER)):
            self.write(os.path.join(source, "src", file), text)
            self.write(os.path.join(source, "build", "qml", "My", "Mod", file), text)
        self.write(self.module(source, "qmldir"), "module My.Mod\nThing 1.0 Thing.qml\nHelper 1.0 Helper.qml\n")
        files = "".join('<file alias="%s">%s</file>' % (f, os.path.join(source, "src", f))
                        for f in ("Thing.qml", "Helper.qml"))
        self.write(os.path.join(source, "build", "res.qrc"),
                   '<RCC><qresource prefix="/My/Mod/">%s</qresource></RCC>\n' % files)
        os.makedirs(os.path.join(source, "build", "gen"))
        return source

    def module(self, source, name):
        return os.path.join(source, "build", "qml", "My", "Mod", name)

    def run_qmlcachegen(self, source, env_cache=None):
        out = os.path.join(source, "build", "gen", "Thing_qml.cpp")
        args = ["--bare", "--resource-path", "/My/Mod/Thing.qml", "-I", QT_QML, "-i", self.module(source, "qmldir"),
                "--resource", os.path.join(source, "build", "res.qrc"), "-o", out,
                os.path.join(source, "src", "Thing.qml")]
        done = self.run_wrapper("qmlcachegen-cached.py", source, args, env_cache)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out) as f:
            return f.read()

    def test_another_clone_reuses_the_output(self):
        one = self.run_qmlcachegen(self.clone("first"))
        two = self.run_qmlcachegen(self.clone("second"))
        self.assertEqual(self.tool_runs(), 1)
        self.assertEqual(one, two)
        self.assertIn("_0x5f_My_Mod_Thing_qml", two)

    def test_a_changed_file_it_may_read_runs_it_again(self):
        cases = [
            ("the compiled file", lambda s: os.path.join(s, "src", "Thing.qml"),
             self.THING.replace("n * 2", "n * 3"), True),
            ("a sibling in the module folder", lambda s: self.module(s, "Helper.qml"),
             self.HELPER.replace("size: 3", "size: 4; property string label"), False),
            ("a sibling the resources list", lambda s: os.path.join(s, "src", "Helper.qml"),
             self.HELPER.replace("size: 3", "size: 5"), False),
            ("a new file in the module folder", lambda s: self.module(s, "Extra.qml"), "import QtQuick\nItem {}\n",
             False),
        ]
        for index, (what, path, text, output_changes) in enumerate(cases):
            with self.subTest(what):
                source = self.clone("changed-%d" % index)
                before = self.run_qmlcachegen(source)
                runs = self.tool_runs()
                self.write(path(source), text)
                after = self.run_qmlcachegen(source)
                self.assertEqual(self.tool_runs(), runs + 1)
                if output_changes:
                    self.assertNotEqual(before, after)

    def test_off_runs_it_every_time(self):
        source = self.clone("off")
        for _ in range(2):
            self.assertIn("_0x5f_My_Mod_Thing_qml", self.run_qmlcachegen(source, env_cache="off"))
        self.assertEqual(self.tool_runs(), 2)
        self.assertFalse(os.path.exists(self.cache))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
