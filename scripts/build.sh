#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info; in CI without debug information).
# ORVEL_BUILD_DIR moves the folder, ORVEL_BUILD_TARGET builds one target; other arguments go to CMake.
# --clean first removes the folder and builds without the tool cache, so every moc and qmlcachegen
# output is made anew.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
if [ "${1:-}" = "--clean" ]; then
  shift
  rm -rf "$build"
  export ORVEL_TOOL_CACHE=off
fi
werror=OFF
debug_info=ON
if [ "${CI:-}" = "true" ]; then
  werror=ON
  debug_info=OFF
fi
# Resources carry one fixed time stamp, so their generated sources are the same in every clone.
export QT_RCC_SOURCE_DATE_OVERRIDE=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_WERROR=$werror \
  -DORVEL_DEBUG_INFO=$debug_info "$@" >/dev/null
stats="$build/tool-cache-stats"
rm -f "$stats"
cmake --build "$build" -j "${ORVEL_JOBS:-$(nproc)}" ${ORVEL_BUILD_TARGET:+--target "$ORVEL_BUILD_TARGET"}
if [ -f "$stats" ]; then
  for tool in moc qmlcachegen; do
    hits=$(grep -c "^$tool hit" "$stats" || true)
    misses=$(grep -c "^$tool miss" "$stats" || true)
    echo "tool cache: $tool output reused $hits times, made $misses times"
  done
elif [ "${ORVEL_TOOL_CACHE:-}" = "off" ]; then
  echo "tool cache: off"
fi
