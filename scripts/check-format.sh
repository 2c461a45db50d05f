#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says; prints the files to fix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bad="$(git ls-files -z -- 'app/*.cpp' 'app/*.h' 'engine/*.cpp' 'engine/*.h' 'host/*.cpp' 'host/*.h' \
    'plugins/*.cpp' 'plugins/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' \
    'tools/*.h' |
  xargs -0 -r -n 64 -P "$(nproc)" clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' |
  sort -u)"
if [ -n "$bad" ]; then
  echo "$bad"
  echo "format: run 'clang-format -i' on the files above and commit the result" >&2
  exit 1
fi
echo "format: every C++ file is formatted"
