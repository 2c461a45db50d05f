#!/usr/bin/env python3
"""Writes the list of the application module's functions that a start runs, and the compiled QML
units whose code it runs, for its link to place them side by side (app/startup_symbols.txt): a page
the start touches then holds little it does not.

Two starts under callgrind (valgrind), on an Xvfb and a private session as bench/idle_cost starts the
program: a first start on a fresh data folder that goes through the demo sign-in to the chat list,
and a second start on the signed-in folder it left, straight to the chat list. The list is every
function of libapp.so either start ran, in the order of the module's own symbol table (the start
does not depend on which comes first). Run it after a change to what the start does; functions that
no longer exist are skipped by the link.

    tools/startup_order/trace_startup.py [--build build] [--out app/startup_symbols.txt]
"""
import argparse
import importlib.machinery
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SLOWER = 10  # valgrind runs the program this many times slower, or more: every pause is as much longer


def idle_cost():
    path = os.path.join(ROOT, "bench", "idle_cost")
    spec = importlib.util.spec_from_loader("idle_cost", importlib.machinery.SourceFileLoader("idle_cost", path))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class SlowTime:
    """The bench's clock with every pause stretched, for a program under valgrind."""
    monotonic = staticmethod(time.monotonic)

    @staticmethod
    def sleep(seconds):
        time.sleep(seconds * SLOWER)


def traced_start(bench, build, display, root, out, sign_in):
    """One start of the program under callgrind in `root` (kept between starts): up to the chat list,
    through the demo sign-in when `sign_in`. Ends the program and its session."""
    data, home = os.path.join(root, "data"), os.path.join(root, "home")
    env = dict(os.environ, DISPLAY=f":{display}", QT_QPA_PLATFORM="xcb", ORVEL_DATA_DIR=data, HOME=home,
               XDG_DATA_HOME=os.path.join(home, "share"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=os.path.join(home, "run"),
               QT_LOGGING_RULES="orvel.host.info=true", ORVEL_COUNT_FRAMES="1", ORVEL_IDLE_RUN=root)
    env.pop("QT_QUICK_BACKEND", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    session = bench.start_session(env)
    log = bench.Log(os.path.join(root, "log.txt"))
    command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--dump-instr=no",
               "--compress-strings=no", "--compress-pos=no", "--demangle=no",
               os.path.join(build, "bin", "orvel")]
    proc = None
    try:
        with open(log.path, "w") as f:
            proc = subprocess.Popen(command, env=env, stdout=f, stderr=subprocess.STDOUT)
        if not log.wait_for("first frame drawn", 600, proc):
            sys.exit("the traced program drew no window:\n" + log.text())
        log.wait_quiet(2.0 * SLOWER, 12 * SLOWER)
        if sign_in:
            bench.sign_in(env)
            log.wait_quiet(2.0 * SLOWER, 12 * SLOWER)
        time.sleep(5 * SLOWER)
    finally:
        if proc:
            proc.terminate()
            proc.wait(600)
        session.terminate()
        session.wait(10)
        bench.end_leftovers(root)


def module_functions(callgrind_out, module):
    """Mangled names of the functions of `module` that ran, from a callgrind profile."""
    names, current = set(), None
    with open(callgrind_out, errors="replace") as f:
        for line in f:
            if line.startswith("ob="):
                current = line[3:].strip()
            elif line.startswith("fn=") and current and current.endswith("/" + module):
                name = line[3:].strip()
                if not name.startswith("0x"):
                    names.add(name.split("'")[0])
    return names


QML_UNIT = re.compile(r"^(_ZN21QmlCacheGeneratedCode\d+_0x5f_\w+?_qml)\d")


def with_qml_units(functions):
    """The functions and, for each compiled QML file with code among them, the file's unit."""
    units = {m.group(1) + "7qmlDataE" for m in map(QML_UNIT.match, functions) if m}
    return functions | units


def listed(library, ran):
    """The names that ran, in the module's address order, each with the other names of its address
    (a complete constructor's name is also the base one's, whose section holds both)."""
    listing = subprocess.run(["nm", "--defined-only", "-n", library], capture_output=True, text=True,
                             check=True).stdout
    by_address = {}
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwWrR":
            by_address.setdefault(parts[0], []).append(parts[2])
    order = []
    for names in by_address.values():
        if any(name in ran for name in names):
            order.extend(name for name in names if name not in order)
    return order


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(ROOT, "app", "startup_symbols.txt"))
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed (Debian package valgrind)")
    bench = idle_cost()
    bench.time = SlowTime
    build = os.path.abspath(args.build)
    display = bench.free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    root = tempfile.mkdtemp(prefix="orvel-trace-")
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                break
            time.sleep(0.05)
        for folder in (os.path.join(root, "data"), os.path.join(root, "home", "run")):
            os.makedirs(folder, mode=0o700)
        bench.prepare_keyring(os.path.join(root, "home"))
        ran = set()
        for n, sign_in in enumerate((True, False)):
            out = os.path.join(root, f"callgrind.{n}")
            traced_start(bench, build, display, root, out, sign_in)
            found = module_functions(out, "libapp.so")
            print(f"start {n + 1} ({'sign-in' if sign_in else 'signed in'}): {len(found)} functions ran")
            ran |= found
        ran = with_qml_units(ran)
        order = listed(os.path.join(build, "bin", "libapp.so"), ran)
        with open(args.out, "w") as f:
            f.write("".join(name + "\n" for name in order))
        print(f"{len(order)} names written to {args.out}")
    finally:
        xvfb.terminate()
        xvfb.wait(10)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
