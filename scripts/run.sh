#!/usr/bin/env bash
# Sets up, builds and starts Orvel (demo mode unless a server origin was configured).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${ORVEL_BUILD_DIR:-$root/build}/bin/orvel" "$@"
