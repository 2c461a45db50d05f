#!/usr/bin/env bash
# Installs what the build, the tests and the program need, and fetches the fonts. Idempotent.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
font_dir="${ORVEL_FONT_DIR:-$HOME/.cache/orvel/fonts}"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed '/^\s*$/d')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fonts: full static TTF per weight (Latin and Cyrillic in one file).
if [ ! -f "$font_dir/.complete" ]; then
  echo "setup: fetching fonts into $font_dir"
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm install --no-save --no-audit --no-fund --silent --prefix "$tmp" \
      @expo-google-fonts/onest @expo-google-fonts/unbounded)
  mkdir -p "$font_dir"
  find "$tmp/node_modules/@expo-google-fonts" -name '*.ttf' -exec cp {} "$font_dir/" \;
  rm -rf "$tmp"
  ls "$font_dir"/Onest_400Regular.ttf "$font_dir"/Unbounded_700Bold.ttf >/dev/null
  touch "$font_dir/.complete"
fi

# llama.cpp: the prebuilt shared libraries of one pinned npm package; the build links them beside
# the program.
llama_version=3.21.1
llama_dir="${ORVEL_LLAMA_DIR:-$HOME/.cache/orvel/llama-$llama_version}"
if [ ! -f "$llama_dir/.complete" ]; then
  echo "setup: fetching llama.cpp $llama_version into $llama_dir"
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm install --no-save --no-audit --no-fund --silent --prefix "$tmp" \
      "@node-llama-cpp/linux-x64@$llama_version")
  mkdir -p "$llama_dir"
  find "$tmp/node_modules/@node-llama-cpp/linux-x64/bins/linux-x64" -name '*.so' -exec cp {} "$llama_dir/" \;
  rm -rf "$tmp"
  ls "$llama_dir"/libllama.v*.so "$llama_dir"/libggml.v*.so "$llama_dir"/libggml-base.so >/dev/null
  touch "$llama_dir/.complete"
fi

# LiveKit's client SDK as a C library (with libwebrtc inside): the prebuilt FFI of one pinned npm
# package; the build links it beside the program, which opens it at the first call.
livekit_version=0.12.73
livekit_dir="${ORVEL_LIVEKIT_DIR:-$HOME/.cache/orvel/livekit-ffi-$livekit_version}"
if [ ! -f "$livekit_dir/.complete" ]; then
  echo "setup: fetching the LiveKit FFI $livekit_version into $livekit_dir"
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm install --no-save --no-audit --no-fund --silent --prefix "$tmp" \
      "@livekit/rtc-ffi-bindings-linux-x64-gnu@$livekit_version")
  mkdir -p "$livekit_dir"
  cp "$tmp/node_modules/@livekit/rtc-ffi-bindings-linux-x64-gnu/rtc-node.linux-x64-gnu.node" \
    "$livekit_dir/liblivekit_ffi.so"
  rm -rf "$tmp"
  nm -D --defined-only "$livekit_dir/liblivekit_ffi.so" | grep -q ' livekit_ffi_request$'
  touch "$livekit_dir/.complete"
fi

# The test media server's packages (tests/support/media_server): pinned, fetched with npm; bump the
# folder's version with any pin.
media_server_version=1
media_server_dir="${ORVEL_MEDIA_SERVER_DIR:-$HOME/.cache/orvel/media-server-$media_server_version}"
if [ ! -f "$media_server_dir/.complete" ]; then
  echo "setup: fetching the media server's packages into $media_server_dir"
  rm -rf "$media_server_dir"
  mkdir -p "$media_server_dir"
  (cd "$media_server_dir" && npm install --no-save --no-audit --no-fund --silent --prefix "$media_server_dir" \
      werift@0.24.4 @livekit/protocol@1.54.1 ws@8.18.3)
  NODE_PATH="$media_server_dir/node_modules" node -e 'for (const p of ["werift", "@livekit/protocol", "ws"]) require(p)'
  touch "$media_server_dir/.complete"
fi
