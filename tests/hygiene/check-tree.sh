#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

# The tree as committed: every C++ file formatted with the committed .clang-format, and no
# build product or cache tracked. Skipped (77) outside a git checkout, as in a source package.
set -u
cd "$1" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 77
status=0

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# One run over them all; it names each file that differs and the first place it does.
if ! report=$(clang-format --dry-run -Werror "${sources[@]}" 2>&1); then
    echo "FAIL: not formatted (run make format):"
    grep -oE '^[^:]+\.(cpp|h):' <<<"$report" | sort -u | grep . || head -n 5 <<<"$report"
    status=1
else
    echo "PASS: ${#sources[@]} C++ files formatted"
fi

products=$(git ls-files | grep -E '(^|/)__pycache__/|\.pyc$|\.o$|\.obj$|\.a$|\.so$|\.exe$|\.dll$|(^|/)build(-[^/]+)?/|(^|/)CMakeCache\.txt$|\.ninja_(log|deps)$')
if [ -n "$products" ]; then
    echo "FAIL: build products or caches are tracked (git rm --cached them):"
    echo "$products"
    status=1
else
    echo "PASS: no build product tracked"
fi
exit $status
