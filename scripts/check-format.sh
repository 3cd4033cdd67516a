#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says, without
# changing any file; exits non-zero and names the files that are not.
#   scripts/check-format.sh         check
#   scripts/check-format.sh --fix   reformat those files in place
# Build folders (build/) are not checked. The tables that are aligned by hand stay between
# `// clang-format off` and `// clang-format on`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_packages clang-format-14

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
    '*.cpp' '*.h' ':!:build/**')
if [ "${1:-}" = "--fix" ]; then
    clang-format-14 -i "${files[@]}"
    exit 0
fi
if clang-format-14 --dry-run --Werror "${files[@]}"; then
    echo "check-format: ${#files[@]} files formatted as .clang-format says"
else
    echo "check-format: run scripts/check-format.sh --fix (or clang-format-14 -i FILE)" >&2
    exit 1
fi
