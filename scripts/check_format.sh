#!/usr/bin/env bash
# Fails when a C++ file tracked by git in src/, tests/, tools/ or bench/ is not
# formatted as .clang-format says, and names each file with the command that
# fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."

bad=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    bad+=("$file")
  fi
done < <(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'src/*.hpp' 'src/*.cc' 'src/*.c' \
  'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')

if [ "${#bad[@]}" -ne 0 ]; then
  echo "check_format: these files are not formatted as .clang-format says:" >&2
  for file in "${bad[@]}"; do
    echo "  $file    fix: clang-format -i $file" >&2
  done
  exit 1
fi
echo "check_format: every C++ file is formatted"
