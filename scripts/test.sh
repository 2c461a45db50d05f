#!/usr/bin/env bash
# Sets up, builds and runs every test, then the test programs again built with the address and
# undefined-behaviour sanitizers; prints this run's compiler cache hit rate at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVEL_BUILD_DIR:-$root/build}"
sanitize_build="${ORVEL_SANITIZE_BUILD_DIR:-$build-sanitize}"
# The program built against orvel-test-backend, which the program tests run (they find it here).
export ORVEL_SERVER_BUILD_DIR="${ORVEL_SERVER_BUILD_DIR:-$build-server}"
server_port="${ORVEL_SERVER_PORT:-47443}"
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"

# Room for the objects of both builds (and the previous ones), so that the sanitizer build does not
# evict what the next run reuses; a size set in the environment or ccache's configuration is kept.
if command -v ccache >/dev/null 2>&1 && [ -z "${CCACHE_MAXSIZE:-}" ] &&
  ccache -p 2>/dev/null | grep -q '^(default) max_size '; then
  export CCACHE_MAXSIZE=16G
fi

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

# A sound server of this run's own with a null output, so voice playback runs through Qt Multimedia
# to its end. It runs as the calling user (root in CI too) in a private runtime folder and stops with
# the run.
sound_dir="$(mktemp -d)"
sound_pid=""
start_sound_server() {
  command -v pulseaudio >/dev/null 2>&1 || return 0
  chmod 700 "$sound_dir"
  XDG_RUNTIME_DIR="$sound_dir" HOME="$sound_dir" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --disallow-exit --log-level=error --load="module-null-sink sink_name=orvel_null" \
    --load="module-native-protocol-unix" &
  sound_pid=$!
  for _ in $(seq 1 100); do
    [ -S "$sound_dir/pulse/native" ] && break
    kill -0 "$sound_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -S "$sound_dir/pulse/native" ]; then export PULSE_SERVER="unix:$sound_dir/pulse/native"; fi
}
stop_sound_server() {
  if [ -n "$sound_pid" ]; then kill "$sound_pid" 2>/dev/null || true; wait "$sound_pid" 2>/dev/null || true; fi
  rm -rf "$sound_dir"
}
# Each test process writes its cases' results here; the run ends with how many were skipped (a skip
# fails under CI=true, so in CI this is 0).
results_dir="$(mktemp -d)"
skip_report() {
  local skipped
  skipped=$(cat "$results_dir"/*/*.xml 2>/dev/null | grep -o 'result="skipped"' | wc -l || true)
  echo "test cases skipped: ${skipped:-0}"
  if [ "${skipped:-0}" -gt 0 ]; then
    grep -h -B0 'result="skipped"' "$results_dir"/*/*.xml | sed -n 's/.*testcase name="\([^"]*\)".*classname="\([^"]*\)".*/  \2.\1/p' | sort -u
  fi
  rm -rf "$results_dir"
}
finish() {
  stop_sound_server
  skip_report
  cache_report
}
trap finish EXIT
start_sound_server

# The tests run in a network namespace of their own, where the test media server and its clients
# meet on 127.0.0.2 (tests/support/media_server/netns-run.sh).
netns="$root/tests/support/media_server/netns-run.sh"

"$root/scripts/build.sh"
# Its root is made once and kept (the build embeds it, so a new root rebuilds the data area), and
# renewed well before it ends; only the program and what it loads are built, mostly from the cache.
server_root="$ORVEL_SERVER_BUILD_DIR/test-root"
if [ ! -f "$server_root/root.key" ] || [ -n "$(find "$server_root/root.pem" -mtime +300 2>/dev/null)" ]; then
  "$build/bin/orvel-test-backend" --make-root "$server_root"
fi
ORVEL_BUILD_DIR="$ORVEL_SERVER_BUILD_DIR" ORVEL_BUILD_TARGET=orvel "$root/scripts/build.sh" \
  -DORVEL_API_ORIGIN="https://127.0.0.1:$server_port" -DORVEL_PINNED_ROOTS_PEM="$server_root/root.pem" \
  -DORVEL_BUILD_BENCH=OFF
(cd "$build" && GTEST_OUTPUT="xml:$results_dir/plain/" QT_QPA_PLATFORM=offscreen "$netns" ctest --output-on-failure -j "$(nproc)" --timeout 300)
# The Win32 layer, cross-compiled with mingw-w64 and run under wine.
"$root/scripts/test-win32.sh"

# The program's own sources instrumented; the test code and what Qt's tools generate compile as
# above, so their objects come from the compiler cache.
ORVEL_BUILD_DIR="$sanitize_build" ORVEL_BUILD_TARGET=orvel_tests "$root/scripts/build.sh" \
  -DORVEL_SANITIZE=address,undefined -DORVEL_BUILD_BENCH=OFF
# The fuzzers already run sanitized in the main build and are not built here; the program tests run
# the programs of the main and the server build, not these.
(source "$root/scripts/sanitizer-env.sh" && cd "$sanitize_build" &&
  GTEST_OUTPUT="xml:$results_dir/sanitized/" QT_QPA_PLATFORM=offscreen "$netns" ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE 'fuzz|program')
