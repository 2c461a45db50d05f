"""A cache of code generators' outputs, shared by every build folder and clone of this user.

Results live under ORVEL_TOOL_CACHE (default ~/.cache/orvel/tools), one folder per tool;
ORVEL_TOOL_CACHE=off turns every cache off. A key names a list of entries, each a set of inputs
with their digests and the result made from them; an entry is used only while its inputs still read
the same.
"""

import functools
import hashlib
import json
import os
import tempfile
import time

# Results not used for this long are pruned, now and then, when one is stored.
PRUNE_AGE = 14 * 24 * 3600
# Sets of inputs kept per key, so switching back and forth between branches keeps hitting.
ENTRIES_PER_KEY = 8


def digest(data):
    return hashlib.sha256(data).hexdigest()


@functools.lru_cache(maxsize=None)
def file_digest(path):
    """The digest of a file's bytes, or None when it cannot be read (read once per run)."""
    try:
        with open(path, "rb") as f:
            return digest(f.read())
    except OSError:
        return None


def folder(tool):
    """This tool's cache folder, or None when caching is off."""
    root = os.environ.get("ORVEL_TOOL_CACHE", os.path.expanduser("~/.cache/orvel/tools"))
    if root == "off":
        return None
    return os.path.join(root, tool)


class Roots:
    """Paths under the build root or the source root, with the roots as placeholders."""

    def __init__(self, source, build):
        self.pairs = sorted([(os.path.abspath(source), "@SOURCE@"), (os.path.abspath(build), "@BUILD@")],
                            key=lambda p: -len(p[0]))

    def out(self, text):
        for root, token in self.pairs:
            text = text.replace(root + "/", token + "/")
        return text

    def back(self, text):
        for root, token in self.pairs:
            text = text.replace(token + "/", root + "/")
        return text


def write_atomic(path, data):
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path) or ".", prefix=".tool-cache-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8")


class Store:
    def __init__(self, path, key):
        self.path = path
        self.manifest = os.path.join(path, key + ".json")
        self.prune_now = int(key[:2], 16) == 0

    def find(self, inputs_hold):
        """The result of the first entry whose inputs hold (inputs_hold(inputs) is true), or None."""
        for entry in self._entries():
            if inputs_hold(entry["inputs"]):
                result_path = os.path.join(self.path, entry["result"] + ".result")
                try:
                    result = json.loads(read_text(result_path))
                    os.utime(self.manifest)
                    os.utime(result_path)
                    return result
                except (OSError, ValueError):
                    continue
        return None

    def put(self, inputs, result):
        os.makedirs(self.path, exist_ok=True)
        data = json.dumps(result).encode("utf-8")
        result_key = digest(data)
        write_atomic(os.path.join(self.path, result_key + ".result"), data)
        entries = [e for e in self._entries() if e["inputs"] != inputs][-(ENTRIES_PER_KEY - 1):]
        entries.append({"inputs": inputs, "result": result_key})
        write_atomic(self.manifest, json.dumps(entries).encode("utf-8"))
        if self.prune_now:
            self._prune()

    def _entries(self):
        try:
            return json.loads(read_text(self.manifest))
        except (OSError, ValueError):
            return []

    def _prune(self):
        now = time.time()
        for name in os.listdir(self.path):
            path = os.path.join(self.path, name)
            try:
                st = os.stat(path)
                if now - st.st_atime > PRUNE_AGE and now - st.st_mtime > PRUNE_AGE:
                    os.unlink(path)
            except OSError:
                pass


def tool_identity(path):
    """What tells one build of a tool from another without running it: its bytes and the Qt version
    the build found (ORVEL_QT_VERSION, set by the build's wrapper)."""
    return "%s\0%s" % (file_digest(path) or path, os.environ.get("ORVEL_QT_VERSION", ""))


def count(tool, outcome):
    """Adds one line ("moc hit", "qmlcachegen miss") to the build's tally (ORVEL_TOOL_CACHE_STATS)."""
    path = os.environ.get("ORVEL_TOOL_CACHE_STATS")
    if not path:
        return
    try:
        fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
        try:
            os.write(fd, ("%s %s\n" % (tool, outcome)).encode("ascii"))
        finally:
            os.close(fd)
    except OSError:
        pass
