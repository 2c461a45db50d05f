#!/usr/bin/env bash
# Measures a configured build folder: cleans it, rebuilds it with the compiler and tool caches off,
# runs its tests, and prints the CPU seconds (user + system) of each and the wall time that would
# take on two cores. A sanitizer folder (ORVEL_SANITIZE set) builds and runs what scripts/test.sh
# does there.
#   scripts/build-budget.sh [build-folder] [jobs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
jobs="${2:-4}"
[ -f "$build/CMakeCache.txt" ] || { echo "build-budget: $build is not a configured build folder" >&2; exit 2; }
command -v /usr/bin/time >/dev/null || { echo "build-budget: /usr/bin/time is missing (package time)" >&2; exit 2; }

target=()
ctest_args=(--output-on-failure -j "$jobs" --timeout 300)
if grep -Eq '^ORVEL_SANITIZE:STRING=.+' "$build/CMakeCache.txt"; then
  target=(--target orvel_tests)
  ctest_args=(--output-on-failure -j "$jobs" --timeout 600 -LE fuzz)
  source "$root/scripts/sanitizer-env.sh"
fi

# The last line of a time file: GNU time puts "Command exited with non-zero status" before it.
cpu() { tail -n 1 "$1" | awk '{ printf "%.0f", $1 + $2 }'; }
wall() { tail -n 1 "$1" | cut -d' ' -f3; }
times="$(mktemp -d)"
trap 'rm -rf "$times"' EXIT

cmake --build "$build" --target clean >/dev/null
load_before="$(cut -d' ' -f1 /proc/loadavg)"
CCACHE_DISABLE=1 ORVEL_TOOL_CACHE=off QT_RCC_SOURCE_DATE_OVERRIDE=1 /usr/bin/time -o "$times/build" -f "%U %S %e" \
  cmake --build "$build" -j "$jobs" "${target[@]}" >/dev/null
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen /usr/bin/time -o "$times/test" -f "%U %S %e" \
  ctest "${ctest_args[@]}" >"$times/ctest.log" 2>&1) || status=$?
tail -n 3 "$times/ctest.log"

build_cpu="$(cpu "$times/build")"
test_cpu="$(cpu "$times/test")"
echo "budget for $build (load average at start $load_before, -j$jobs):"
echo "  cold build: $build_cpu CPU-s (wall $(wall "$times/build") s)"
echo "  test run:   $test_cpu CPU-s (wall $(wall "$times/test") s)"
awk -v b="$build_cpu" -v t="$test_cpu" \
  'BEGIN { printf "  two cores:  about %.0f min (build %.0f + tests %.0f)\n", (b + t) / 120, b / 120, t / 120 }'
exit "$status"
