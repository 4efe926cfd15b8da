#!/usr/bin/env bash
# Times `tessarom-cli check` against `tessarom-cli build` of the same benchmark project
# (mixed: 1023 icons), whole processes in interleaved runs; prints the medians in ms.
# Usage: bench/check_vs_build.sh [BUILD_DIR]   RUNS=N sets the runs of each (default 15).
set -euo pipefail
build=${1:-build}
runs=${RUNS:-15}
cli=$build/bin/tessarom-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_corpus" "$work" mixed >/dev/null
project=(--project "$work/mixed/varnholt.pa" --root "$work/mixed/Tessarom")

# ms of one run of the command
once() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/build.ms"
: >"$work/check.ms"
for ((i = 0; i < runs; i++)); do
    once "$cli" build "${project[@]}" -o "$work/image.bin" >>"$work/build.ms"
    once "$cli" check "${project[@]}" >>"$work/check.ms"
done
echo "build: $(median <"$work/build.ms") ms  check: $(median <"$work/check.ms") ms (medians of $runs)"
