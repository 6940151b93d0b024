#!/usr/bin/env bash
# Builds Ravelton with the address and undefined-behaviour sanitizers and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake --preset debug -S "$top" >/dev/null
cmake --build --preset debug -j"$(nproc)"
ctest --preset debug "$@"
