#!/usr/bin/env bash
# The declared format (.clang-format) over every C++ file of the repository: sources, tests and
# benchmarks alike, no file left out.
#
#   tools/format.sh          rewrites every file out of format in place
#   tools/format.sh --check  changes nothing; lists the files out of format and fails if any is
#                            (./test runs this)
#
# The format is Debian 12's clang-format (version 14, tools/packages.txt): another version
# formats some constructs differently, so the check asks for that one by name when it is there.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=clang-format-14
command -v "$formatter" >/dev/null || formatter=clang-format
if ! command -v "$formatter" >/dev/null; then
  echo "format.sh: clang-format is not installed (tools/setup.sh installs it)" >&2
  exit 2
fi

mode=apply
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac

files=$(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.cxx' '*.hh')
if [ "$mode" = apply ]; then
  printf '%s\n' "$files" | xargs -r -P "$(nproc)" -n 16 "$formatter" -i --style=file
  exit 0
fi

# One line per file out of format: the formatter's own complaint names the file and line.
bad=$(printf '%s\n' "$files" |
  xargs -r -P "$(nproc)" -n 16 "$formatter" --dry-run --style=file 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' |
  sort -u)
if [ -n "$bad" ]; then
  echo "Files out of the declared format (tools/format.sh rewrites them):" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
