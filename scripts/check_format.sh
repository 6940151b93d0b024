#!/usr/bin/env bash
# Fails, naming the files, when a source file is not laid out as .clang-format says. With --fix,
# lays them out. The formatter's version is pinned: another one lays out some lines otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=clang-format-14
command -v "$format" >/dev/null || { echo "check_format: $format is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
# One file a formatter, each that differs named on a line of its own.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P"$(nproc)" -I{} sh -c '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$format" {} | sort)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not laid out as .clang-format says (scripts/check_format.sh --fix):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
