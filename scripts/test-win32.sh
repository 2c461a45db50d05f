#!/usr/bin/env bash
# Cross-compiles the Win32 layer and its tests with mingw-w64 and runs them under wine in a fresh
# prefix of their own, with wine's display-less driver (no X server needed). Extra arguments go to
# the test program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_WIN32_BUILD_DIR:-${ORVEL_BUILD_DIR:-$root/build}-win32}"
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi

cmake -S "$root/host/platform/win32" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DORVEL_WERROR="$werror" >/dev/null
cmake --build "$build" -j "${ORVEL_BUILD_JOBS:-$(nproc)}"

prefix="$(mktemp -d)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer: they would wait for a dialog that nobody answers.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

timeout 180 wineboot --init >/dev/null 2>&1
timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The driver is read when the prefix's desktop starts: end the one wineboot started.
wineserver -k >/dev/null 2>&1 || true
timeout 300 wine "$build/bin/win32_tests.exe" --gtest_brief=1 "$@"
