#!/usr/bin/env bash
# Builds Ravelton and starts it from the directory this was called in, so that the paths in the
# arguments, drive C: and LPT1.PRN are that directory's. With options or paths they go to Ravelton
# as given. Without any: in a window when there is a display, else headless on the demo script with
# the trace on standard output and the screenshots in build/demo/.
# The build is quiet and builds Ravelton only: its output goes to build/release-build.log, named only
# when it fails.
set -euo pipefail
top=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)
"$top/scripts/deps.sh" >&2
mkdir -p "$top/build"
log="$top/build/release-build.log"
if ! (cd "$top" && cmake --preset release && cmake --build --preset release -j"$(nproc)" --target ravelton) >"$log" 2>&1; then
  echo "ravelton: the build failed; its output is in $log" >&2
  exit 1
fi
bin="$top/build/release/ravelton"

if [ $# -gt 0 ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi

echo "No display to open a window on: running headless on scripts/demo.script instead." >&2
demo="$top/build/demo"
mkdir -p "$demo"
# The tour's shots go to build/demo/, wherever it is started from.
awk -v dir="$demo/" '/^shot / { sub(/^shot /, "shot " dir) } { print }' "$top/scripts/demo.script" >"$demo/demo.script"
exec "$bin" --headless --script "$demo/demo.script" --trace - --final-shot "$demo/final.png"
