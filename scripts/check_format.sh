#!/usr/bin/env bash
# Checks that the C++ lines this branch changes follow .clang-format: the lines changed since the
# merge base with main (on main itself, since the previous commit), uncommitted changes included.
# Lines nobody touched are not judged. Prints the changes clang-format would make and fails; it
# never rewrites a file (to apply them: git clang-format-14 --binary clang-format-14 BASE).
#   scripts/check_format.sh [BASE]
set -euo pipefail
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
base=${1:-}
if [ -z "$base" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || true)
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then base=$(git rev-parse -q --verify HEAD~1 || true); fi
fi
if [ -z "$base" ]; then
  echo "format: no earlier commit to compare with"
  exit 0
fi
out=$(git clang-format-14 --binary clang-format-14 --diff --extensions cpp,h "$base" 2>&1)
case "$out" in
  "" | "no modified files to format" | "clang-format did not modify any files")
    echo "format: changed lines since $(git rev-parse --short "$base") follow .clang-format" ;;
  *)
    echo "$out"
    echo "format: the changed lines above do not follow .clang-format" >&2
    exit 1 ;;
esac
