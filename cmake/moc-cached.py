#!/usr/bin/env python3
"""moc through the tool cache (tool_cache.py).

  moc-cached.py <source root> <build root> <moc> <arguments...>

A run that writes a file (-o) and its dependency list (--output-dep-file) is looked up by its
arguments, its input and the predefined macros, with both roots written as placeholders; each stored
result lists the files moc read (from its dependency list) with their digests. On a hit the output,
its JSON and its dependency list (paths back in this build) are written as moc would; on a miss moc
runs and its result is stored. Anything else runs moc as it is.
"""

import os
import subprocess
import sys
import time

import tool_cache

VERSION = "orvel-moc-cache 1"


def parse_dep_file(text):
    """The files a Make-style dependency line names after its target ("\\ " is a space)."""
    body = text.replace("\\\n", " ").split(":", 1)
    if len(body) != 2:
        return None
    return [p.replace("\0", " ") for p in body[1].replace("\\ ", "\0").split()]


def shadowing_places(path, include_dirs):
    """Where a file found in one include folder would be found first: the same name in every folder
    before that one."""
    path = os.path.abspath(path)
    dirs = [os.path.abspath(d) for d in include_dirs]
    for index, folder in enumerate(dirs):
        if path.startswith(folder + os.sep):
            name = os.path.relpath(path, folder)
            return [os.path.join(d, name) for d in dirs[:index]]
    return []


def main():
    source, build, moc, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    cache = tool_cache.folder("moc")
    out = None
    predefs = None
    positional = []
    include_dirs = []
    i = 0
    while i < len(args):
        if args[i] == "-I" and i + 1 < len(args):
            include_dirs.append(args[i + 1])
            i += 2
            continue
        if args[i].startswith("-I") and len(args[i]) > 2:
            include_dirs.append(args[i][2:])
        if args[i] in ("-o", "--include") and i + 1 < len(args):
            if args[i] == "-o":
                out = args[i + 1]
            else:
                predefs = args[i + 1]
            i += 2
            continue
        if not args[i].startswith("-"):
            positional.append(args[i])
        i += 1
    if cache is None or out is None or "--output-dep-file" not in args or len(positional) != 1:
        os.execv(moc, [moc] + args)
    source_file = positional[0]

    roots = tool_cache.Roots(source, build)
    json_out = out + ".json" if "--output-json" in args else None
    dep_out = out + ".d"
    key_parts = [VERSION, tool_cache.tool_identity(moc), roots.out("\0".join(args)),
                 os.path.relpath(source_file, os.path.dirname(out))]
    for path in (source_file, predefs):
        if path:
            d = tool_cache.file_digest(path)
            if d is None:
                os.execv(moc, [moc] + args)
            key_parts.append(d)
    store = tool_cache.Store(cache, tool_cache.digest("\0".join(key_parts).encode("utf-8")))

    def inputs_hold(inputs):
        return all(tool_cache.file_digest(roots.back(path)) == d for path, d in inputs)

    result = store.find(inputs_hold)
    tool_cache.count("moc", "hit" if result is not None else "miss")
    if result is not None:
        tool_cache.write_atomic(out, result["cpp"].encode("utf-8"))
        if json_out is not None:
            tool_cache.write_atomic(json_out, result["json"].encode("utf-8"))
        tool_cache.write_atomic(dep_out, roots.back(result["dep"]).encode("utf-8"))
        return 0

    started = time.time()
    status = subprocess.call([moc] + args)
    if status != 0:
        return status
    try:
        cpp = tool_cache.read_text(out)
        dep = tool_cache.read_text(dep_out)
        js = tool_cache.read_text(json_out) if json_out is not None else None
    except (OSError, UnicodeDecodeError):
        return 0
    deps = parse_dep_file(dep)
    if not deps:
        return 0
    # Read again: a file may have changed between the lookup and moc's run.
    tool_cache.file_digest.cache_clear()
    inputs = []
    for path in deps:
        # A file written while moc ran may not be what moc read: such a result is not stored.
        try:
            if os.stat(path).st_mtime >= started:
                return 0
        except OSError:
            return 0
        d = tool_cache.file_digest(path)
        if d is None:
            return 0
        inputs.append([roots.out(path), d])
        # A file of the same name put earlier on the include path would be read instead: each such
        # place must stay empty for the result to hold.
        for shadow in shadowing_places(path, include_dirs):
            if os.path.exists(shadow):
                return 0
            inputs.append([roots.out(shadow), None])
    store.put(inputs, {"cpp": cpp, "json": js, "dep": roots.out(dep)})
    return 0


if __name__ == "__main__":
    sys.exit(main())
