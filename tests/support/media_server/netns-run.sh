#!/usr/bin/env bash
# Runs a command in a network namespace of its own: loopback up, and a device carrying 127.0.0.2/32
# (libwebrtc gathers no candidates on loopback interfaces, so the media server and its clients meet
# on that address). Nothing leaves the machine. Needs root, or user namespaces for `unshare -r`.
#
#   tests/support/media_server/netns-run.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

if [ "${ORVEL_NETNS_INSIDE:-}" != 1 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    exec env ORVEL_NETNS_INSIDE=1 unshare --net -- "$0" "$@"
  fi
  exec env ORVEL_NETNS_INSIDE=1 unshare --net --map-root-user -- "$0" "$@"
fi
unset ORVEL_NETNS_INSIDE

ip link set lo up
# An ifb device needs no module beyond ifb; dummy is the other common choice.
device=orvel0
if ! ip link add "$device" type ifb 2>/dev/null && ! ip link add "$device" type dummy 2>/dev/null; then
  echo "netns-run: cannot create an ifb or dummy device in the namespace" >&2
  exit 1
fi
ip addr add 127.0.0.2/32 dev "$device"
ip link set "$device" up
exec "$@"
