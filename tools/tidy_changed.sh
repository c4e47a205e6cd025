#!/usr/bin/env bash
# clang-tidy (the checks of .clang-tidy, every finding an error) on the C++
# sources the last commit changed that the build compiles; headers are checked
# through the sources that include them. Quick by design: CI runs it on every
# push. Usage: tools/tidy_changed.sh [build folder, default build/dev]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
db=$build/compile_commands.json
if [ ! -f "$db" ]; then
  echo "tidy: $db is missing (configure the build first)"
  exit 1
fi
if ! git rev-parse -q --verify HEAD~1 >/dev/null; then
  echo "tidy: no previous commit to compare with"
  exit 0
fi
files=()
while IFS= read -r f; do
  # Only what the build compiles: a deleted or header-only change has no entry.
  if grep -qF "\"file\": \"$PWD/$f\"" "$db"; then
    files+=("$f")
  fi
# Benchmarks are left out: their timing loop (`for (auto _ : state)`) is a
# dead store by design.
done < <(git diff --name-only --diff-filter=d HEAD~1 -- '*.cpp' ':!bench/')
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no compiled C++ file changed in the last commit"
  exit 0
fi
echo "tidy: ${#files[@]} file(s) changed in the last commit"
# The database holds gcc's flags; clang does not know some of its warnings, and
# cannot read gcc's precompiled headers: a copy of it without them (the files
# include what they use, so they parse the same).
tidy_db=$(mktemp -d)
trap 'rm -rf "$tidy_db"' EXIT
sed -E 's# -Winvalid-pch##g; s# -include [^ ]*/cmake_pch\.hxx##g' "$db" > "$tidy_db/compile_commands.json"
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc 2>/dev/null || echo 2)" -n 2 \
    clang-tidy -p "$tidy_db" --quiet --warnings-as-errors='*' --extra-arg=-Wno-unknown-warning-option
