#!/usr/bin/env bash
# Runs a command in a network namespace of its own: loopback up, and a device carrying 127.0.0.2/32
# (libwebrtc gathers no candidates on loopback interfaces, so the media server and its clients meet
# on that address). Nothing leaves the machine. Needs root, or user namespaces for `unshare -r`.
# Where no namespace can be made the command runs as it is, with a warning: the tests that need the
# device then say so.
#
#   tests/support/media_server/netns-run.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

if [ "${ORVEL_NETNS_INSIDE:-}" != 1 ]; then
  flags=(--net)
  if [ "$(id -u)" -ne 0 ]; then flags+=(--map-root-user); fi
  if ! unshare "${flags[@]}" true 2>/dev/null; then
    echo "netns-run: cannot make a network namespace (unshare ${flags[*]}); running without one" >&2
    exec "$@"
  fi
  exec env ORVEL_NETNS_INSIDE=1 unshare "${flags[@]}" -- "$0" "$@"
fi
unset ORVEL_NETNS_INSIDE

ip link set lo up
# An ifb device needs no module beyond ifb; dummy is the other common choice.
device=orvel0
if ip link add "$device" type ifb 2>/dev/null || ip link add "$device" type dummy 2>/dev/null; then
  ip addr add 127.0.0.2/32 dev "$device"
  ip link set "$device" up
else
  echo "netns-run: cannot add an ifb or dummy device; no device carries 127.0.0.2" >&2
fi
exec "$@"
