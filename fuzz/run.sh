#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, build-fuzz/) and runs each for SECONDS on a working
# copy of its seed corpus, all in parallel. Prints libFuzzer's final statistics (executions,
# coverage) per target and fails when any target finds a crash, a leak or a timeout.
#   fuzz/run.sh [SECONDS]      default 30
# Crashing inputs are kept in build-fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
targets=(fuzz_bmp fuzz_png fuzz_jpeg fuzz_project fuzz_import)

export TESSAROM_EXTRA_PACKAGES="clang libclang-rt-14-dev ${TESSAROM_EXTRA_PACKAGES:-}"
source scripts/deps.sh
tessarom_install_missing
tessarom_build fuzz fuzz_all

work=build-fuzz/run
rm -rf "$work"
mkdir -p "$work"
# The committed seeds plus the ones the picture writers make now.
build-fuzz/fuzz/fuzz_seeds "$work/seeds"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$work/corpus/$t" "build-fuzz/artifacts/$t"
    cp fuzz/corpus/"$t"/* "$work/seeds/$t"/* "$work/corpus/$t/" 2>/dev/null || true
    dict=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
    # Leak checks stay on: the core allocates nothing that outlives a call. No single
    # allocation of a picture's work comes near 512 MB; a claimed chunk length did.
    build-fuzz/fuzz/"$t" "$work/corpus/$t" ${dict[@]+"${dict[@]}"} -max_total_time="$seconds" \
        -print_final_stats=1 -timeout=25 -rss_limit_mb=3072 -malloc_limit_mb=512 -artifact_prefix="build-fuzz/artifacts/$t/" \
        >"$work/$t.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t.log" | tail -1)
    cov=$(grep -E '^#[0-9]+.*(DONE|INITED|pulse|NEW|REDUCE)' "$work/$t.log" | tail -1 | sed -n 's/.*\(cov: [0-9]*\).*\(ft: [0-9]*\).*\(corp: [^ ]*\).*/\1 \2 \3/p')
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "$t: FAILED (exit $status) after ${execs:-?} executions; log $work/$t.log" >&2
        grep -E 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$work/$t.log" | head -8 >&2 || true
    else
        echo "$t: ${execs:-?} executions (${speed:-?}/s), ${cov:-coverage unknown}"
    fi
done
exit "$failed"
