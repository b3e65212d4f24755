#!/usr/bin/env bash
# Fails when a C++ file tracked by git in src/, tests/, tools/ or bench/ is not
# formatted as .clang-format says, and names each file with the command that
# fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."

files=()
while IFS= read -r -d '' file; do
  files+=("$file")
done < <(git ls-files -z -- 'src/*.cpp' 'src/*.h' 'src/*.hpp' 'src/*.cc' 'src/*.c' \
  'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' 'bench/*.h')

# One clang-format for every file: starting it takes longer than checking a
# file. Only when that fails is each file checked alone, to name the bad ones.
if [ "${#files[@]}" -eq 0 ] || clang-format --dry-run -Werror "${files[@]}" >/dev/null 2>&1; then
  echo "check_format: every C++ file is formatted"
  exit 0
fi

bad=()
for file in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    bad+=("$file")
  fi
done
if [ "${#bad[@]}" -eq 0 ]; then
  clang-format --dry-run -Werror "${files[@]}" >/dev/null || true
  echo "check_format: clang-format failed over all files, but on none alone (see above)" >&2
  exit 1
fi
echo "check_format: these files are not formatted as .clang-format says:" >&2
for file in "${bad[@]}"; do
  echo "  $file    fix: clang-format -i $file" >&2
done
exit 1
