#!/usr/bin/env python3
"""moc through a cache of its outputs, shared by every build folder and clone of this user.

  moc-cached.py <source root> <build root> <moc> <arguments...>

A run that writes a file (-o) and its dependency list (--output-dep-file) is looked up by its
arguments, its input and the predefined macros, with both roots written as placeholders; each stored
result lists the files moc read with their digests, and is used only while all of them still read
the same. On a hit the output, its JSON and its dependency list (paths back in this build) are
written as moc would; on a miss moc runs and its result is stored. Anything else runs moc as it is.
ORVEL_MOC_CACHE moves the cache (default: ~/.cache/orvel/moc); ORVEL_MOC_CACHE=off turns it off.
"""

import functools
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

VERSION = b"orvel-moc-cache 1"
# Results not used for this long are pruned, now and then, when one is stored.
PRUNE_AGE = 14 * 24 * 3600


def digest(data):
    return hashlib.sha256(data).hexdigest()


@functools.lru_cache(maxsize=None)
def file_digest(path):
    try:
        with open(path, "rb") as f:
            return digest(f.read())
    except OSError:
        return None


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


def parse_dep_file(text):
    """The files a Make-style dependency line names after its target ("\\ " is a space)."""
    body = text.replace("\\\n", " ").split(":", 1)
    if len(body) != 2:
        return None
    return [p.replace("\0", " ") for p in body[1].replace("\\ ", "\0").split()]


def write_atomic(path, data):
    folder = os.path.dirname(path) or "."
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".moc-cache-")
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


def prune(cache):
    now = time.time()
    for name in os.listdir(cache):
        path = os.path.join(cache, name)
        try:
            if now - os.stat(path).st_atime > PRUNE_AGE and now - os.stat(path).st_mtime > PRUNE_AGE:
                os.unlink(path)
        except OSError:
            pass


def main():
    source, build, moc, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    cache = os.environ.get("ORVEL_MOC_CACHE", os.path.expanduser("~/.cache/orvel/moc"))
    out = None
    predefs = None
    for i, a in enumerate(args[:-1]):
        if a == "-o":
            out = args[i + 1]
        elif a == "--include":
            predefs = args[i + 1]
    inputs = [a for i, a in enumerate(args) if not a.startswith("-") and (i == 0 or args[i - 1] not in ("-o", "--include"))]
    if cache == "off" or out is None or "--output-dep-file" not in args or len(inputs) != 1:
        os.execv(moc, [moc] + args)

    roots = Roots(source, build)
    source_file = inputs[0]
    json_out = out + ".json" if "--output-json" in args else None
    dep_out = out + ".d"
    moc_stat = os.stat(moc)
    key_parts = [VERSION, moc.encode(), str(moc_stat.st_size).encode(), str(moc_stat.st_mtime_ns).encode(),
                 roots.out("\0".join(args)).encode(),
                 os.path.relpath(source_file, os.path.dirname(out)).encode()]
    for path in (source_file, predefs):
        if path:
            d = file_digest(path)
            if d is None:
                os.execv(moc, [moc] + args)
            key_parts.append(d.encode())
    key = digest(b"\0".join(key_parts))
    os.makedirs(cache, exist_ok=True)
    manifest_path = os.path.join(cache, key + ".json")

    try:
        with open(manifest_path, "r", encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError):
        entries = []
    for entry in entries:
        if all(file_digest(roots.back(path)) == d for path, d in entry["deps"]):
            result_path = os.path.join(cache, entry["result"] + ".result")
            try:
                with open(result_path, "rb") as f:
                    result = json.loads(f.read().decode("utf-8"))
            except (OSError, ValueError):
                continue
            write_atomic(out, result["cpp"].encode("utf-8"))
            if json_out is not None:
                write_atomic(json_out, result["json"].encode("utf-8"))
            write_atomic(dep_out, roots.back(result["dep"]).encode("utf-8"))
            os.utime(manifest_path)
            os.utime(result_path)
            return 0

    started = time.time()
    status = subprocess.call([moc] + args)
    if status != 0:
        return status
    try:
        with open(out, "rb") as f:
            cpp = f.read().decode("utf-8")
        with open(dep_out, "rb") as f:
            dep = f.read().decode("utf-8")
        js = None
        if json_out is not None:
            with open(json_out, "rb") as f:
                js = f.read().decode("utf-8")
    except (OSError, UnicodeDecodeError):
        return 0
    deps = parse_dep_file(dep)
    if not deps:
        return 0
    # Read again: a file may have changed between the lookup and moc's run.
    file_digest.cache_clear()
    dep_digests = []
    for path in deps:
        # A file written while moc ran may not be what moc read: such a result is not stored.
        try:
            if os.stat(path).st_mtime >= started:
                return 0
        except OSError:
            return 0
        d = file_digest(path)
        if d is None:
            return 0
        dep_digests.append([roots.out(path), d])
    result = json.dumps({"cpp": cpp, "json": js, "dep": roots.out(dep)}).encode("utf-8")
    result_key = digest(result)
    write_atomic(os.path.join(cache, result_key + ".result"), result)
    # A few sets of inputs per key, so switching back and forth between branches keeps hitting.
    entries = [e for e in entries if e["deps"] != dep_digests][-7:]
    entries.append({"deps": dep_digests, "result": result_key})
    write_atomic(manifest_path, json.dumps(entries).encode("utf-8"))
    if int(key[:2], 16) == 0:
        prune(cache)
    return 0


if __name__ == "__main__":
    sys.exit(main())
