#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info; in CI without debug information).
# ORVEL_BUILD_DIR moves the folder, ORVEL_BUILD_TARGET builds one target; arguments go to CMake.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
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
cmake --build "$build" -j "$(nproc)" ${ORVEL_BUILD_TARGET:+--target "$ORVEL_BUILD_TARGET"}
