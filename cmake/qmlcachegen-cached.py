#!/usr/bin/env python3
"""qmlcachegen (through qmlcachegen-sorted.sh) with the tool cache (tool_cache.py).

  qmlcachegen-cached.py <source root> <build root> <qmlcachegen> <arguments...>

A run that compiles one QML file (-o, one input) is looked up by everything qmlcachegen reads: its
arguments with both roots written as placeholders, the input, the resource files and each file they
list, every QML, JavaScript, type and qmldir file in the module's folder (the -i qmldir's), and the
type and qmldir files under each import folder (-I) by size and time. On a hit the stored C++ is
written; on a miss qmlcachegen runs and its output is stored. Anything else runs it as it is.
"""

import os
import re
import subprocess
import sys

import tool_cache

VERSION = "orvel-qmlcachegen-cache 1"
HERE = os.path.dirname(os.path.abspath(__file__))
SORTED = os.path.join(HERE, "qmlcachegen-sorted.sh")
VALUE_OPTIONS = {"-o", "-I", "-i", "--resource", "--resource-path", "--resource-name", "--namespace",
                 "--module"}
MODULE_FILES = (".qml", ".js", ".mjs", ".qmltypes")


def parse(args):
    options = {}
    positional = []
    i = 0
    while i < len(args):
        a = args[i]
        if a in VALUE_OPTIONS and i + 1 < len(args):
            options.setdefault(a, []).append(args[i + 1])
            i += 2
            continue
        if a.startswith("@"):
            return None, None
        if not a.startswith("-"):
            positional.append(a)
        i += 1
    return options, positional


def resource_files(qrc):
    """The files a .qrc lists, as absolute paths."""
    text = tool_cache.read_text(qrc)
    base = os.path.dirname(qrc)
    return [os.path.join(base, f) for f in re.findall(r"<file[^>]*>([^<]+)</file>", text)]


def inputs_of(options, source_file, roots):
    """(name, digest) of everything the run can read; None when one of them cannot be read."""
    parts = []

    def add(path):
        d = tool_cache.file_digest(path)
        if d is None:
            raise OSError(path)
        parts.append((roots.out(path), d))

    add(source_file)
    for qrc in options.get("--resource", []):
        parts.append((roots.out(qrc), tool_cache.digest(roots.out(tool_cache.read_text(qrc)).encode("utf-8"))))
        for f in resource_files(qrc):
            add(f)
    for qmldir in options.get("-i", []):
        module = os.path.dirname(qmldir)
        for name in sorted(os.listdir(module)):
            path = os.path.join(module, name)
            if name == "qmldir" or name.endswith(MODULE_FILES):
                add(path)
            else:
                parts.append((roots.out(path), "present"))
    for imports in options.get("-I", []):
        for top, dirs, files in os.walk(imports):
            dirs.sort()
            for name in sorted(files):
                if name == "qmldir" or name.endswith(".qmltypes"):
                    st = os.stat(os.path.join(top, name))
                    parts.append((roots.out(os.path.join(top, name)), "%d:%d" % (st.st_size, st.st_mtime_ns)))
    return parts


def main():
    source, build, qmlcachegen, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    command = [SORTED, qmlcachegen] + args
    cache = tool_cache.folder("qmlcachegen")
    options, positional = parse(args)
    if cache is None or options is None or len(options.get("-o", [])) != 1 or len(positional) != 1 or \
            not options["-o"][0].endswith(".cpp"):
        os.execv(SORTED, command)
    out = options["-o"][0]
    roots = tool_cache.Roots(source, build)
    try:
        parts = inputs_of(options, positional[0], roots)
    except (OSError, UnicodeDecodeError):
        os.execv(SORTED, command)
    key_text = "\0".join([VERSION, tool_cache.tool_identity(qmlcachegen), tool_cache.file_digest(SORTED) or "",
                          roots.out("\0".join(args))] + ["%s=%s" % p for p in parts])
    store = tool_cache.Store(cache, tool_cache.digest(key_text.encode("utf-8")))
    result = store.find(lambda inputs: True)
    tool_cache.count("qmlcachegen", "hit" if result is not None else "miss")
    if result is not None:
        tool_cache.write_atomic(out, roots.back(result["cpp"]).encode("utf-8"))
        return 0
    status = subprocess.call(command)
    if status != 0:
        return status
    # Stored only if nothing it read changed while it ran.
    tool_cache.file_digest.cache_clear()
    try:
        if inputs_of(options, positional[0], roots) != parts:
            return 0
        store.put([], {"cpp": roots.out(tool_cache.read_text(out))})
    except (OSError, UnicodeDecodeError):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
