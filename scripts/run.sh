#!/usr/bin/env bash
# Builds Ravelton and starts it: in a window when there is a display, else headless on the demo
# script, with the trace on standard output and the screenshots in build/demo/. Either way it
# starts in a directory that holds ravelton.doc, so Help finds its text.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake --preset release -S "$top" >/dev/null
cmake --build --preset release -j"$(nproc)"
bin="$top/build/release/ravelton"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cd "$top/build/release" && exec "$bin" "$@"
fi

echo "No display to open a window on: running headless on scripts/demo.script instead." >&2
mkdir -p "$top/build/demo"
cp "$top/build/release/ravelton.doc" "$top/build/demo/"
cd "$top/build/demo"
exec "$bin" --headless --script "$top/scripts/demo.script" --trace - --final-shot final.png "$@"
