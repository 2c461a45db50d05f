#!/usr/bin/env bash
# Sets up, builds and runs every test, then the test programs again built with the address and
# undefined-behaviour sanitizers; prints this run's compiler cache hit rate at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
sanitize_build="${ORVEL_SANITIZE_BUILD_DIR:-$build-sanitize}"
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"

# This run's compiler cache statistics, apart from other builds sharing the cache.
stats_log="$(mktemp)"
export CCACHE_STATSLOG="$stats_log"
cache_report() {
  if command -v ccache >/dev/null 2>&1; then
    echo "ccache, this run:"
    ccache --show-log-stats | sed '/^Local storage/,$d' || true
  fi
  rm -f "$stats_log"
}
trap cache_report EXIT

"$root/scripts/build.sh"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 300)
# The Win32 layer, cross-compiled with mingw-w64 and run under wine.
"$root/scripts/test-win32.sh"

# Warnings are held to errors by the main build; this one looks for reports at run time.
ORVEL_BUILD_DIR="$sanitize_build" ORVEL_BUILD_TARGET=orvel_tests "$root/scripts/build.sh" \
  -DORVEL_SANITIZE=address,undefined -DORVEL_BUILD_BENCH=OFF -DORVEL_DEBUG_INFO=OFF -DORVEL_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
# The fuzzers already run sanitized in the main build and are not built here.
(source "$root/scripts/sanitizer-env.sh" && cd "$sanitize_build" &&
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE fuzz)
