#!/usr/bin/env bash
# The style gates, each failing on any finding:
#   format  clang-format --dry-run -Werror over every tracked C++ file
#   strict  the "strict" preset: -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Werror
#   tidy    clang-tidy (.clang-tidy) over every source file of src/ in the strict build's
#           compile database, in parallel
# Usage: scripts/lint.sh [format|strict|tidy]...   (default: all three, in that order)
# TESSAROM_LINT_JOBS sets the parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TESSAROM_LINT_JOBS:-$(nproc)}

step() {
    local start=$SECONDS
    echo "== lint $1" >&2
    "lint_$1"
    echo "== lint $1 took $((SECONDS - start)) s" >&2
}

lint_format() {
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
}

lint_strict() {
    cmake --preset strict >/dev/null
    cmake --build --preset strict -j "$jobs"
}

lint_tidy() {
    # The compile database and the generated moc files come from the strict build.
    [ -f build-strict/compile_commands.json ] || lint_strict
    local tidy=clang-tidy runner=run-clang-tidy
    command -v "$runner" >/dev/null || runner=run-clang-tidy-14
    local src
    src=$(pwd)/src
    local log=build-strict/clang-tidy.log status=0
    "$runner" -p build-strict -j "$jobs" -quiet -clang-tidy-binary "$(command -v "$tidy")" \
        "^${src}/.*\.cpp$" >"$log.color" 2>&1 || status=$?
    # run-clang-tidy always asks for colour
    sed 's/\x1b\[[0-9;]*m//g' "$log.color" >"$log" && rm -f "$log.color"
    if [ "$status" -ne 0 ]; then
        grep -E -A3 ': (error|warning):' "$log" >&2 || cat "$log" >&2
        echo "clang-tidy: findings above (the whole output is in $log)" >&2
        return 1
    fi
}

steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(format strict tidy)
for s in "${steps[@]}"; do
    case "$s" in
        format|strict|tidy) step "$s" ;;
        *) echo "lint: unknown step '$s' (format, strict, tidy)" >&2; exit 2 ;;
    esac
done
