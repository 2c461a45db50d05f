#!/usr/bin/env bash
# Fails when a C++ line changed since the commit in .ci/format-base is not formatted as .clang-format says.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
base="$(cat .ci/format-base)"
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "format: base $base is not in this clone's history; nothing checked"
  exit 0
fi
out="$(git clang-format --binary clang-format --extensions cpp,h --diff "$base" -- app engine host plugins tests bench tools 2>&1 || true)"
case "$out" in
  ""|*"no modified files to format"*|*"did not modify any files"*)
    echo "format: changed lines are formatted"
    ;;
  *)
    echo "$out"
    echo "format: run 'git clang-format $base' and commit the result" >&2
    exit 1
    ;;
esac
