#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a change to the build leaves every output byte as it was: builds the
# benchmark projects and the demo with an OLD and a NEW tessarom-cli, with --jobs 1, 2, 8
# and the default, as .bin with a JSON report and as .hex, and compares images, reports,
# standard output, standard error and exit statuses. Every job count's image must also be
# OLD's --jobs 1 image. Prints "same: N files" or the files that differ (status 1).
#
#   bench/same_bytes.sh OLD_CLI NEW_CLI [BUILD_DIR]
set -euo pipefail

old=${1:?usage: same_bytes.sh OLD_CLI NEW_CLI [BUILD_DIR]}
new=${2:?usage: same_bytes.sh OLD_CLI NEW_CLI [BUILD_DIR]}
build=${3:-build}
corpusTool=$build/bench/bench_corpus
demo=$build/examples/demo
[ -x "$corpusTool" ] || { echo "same_bytes.sh: $corpusTool missing; build the tree first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$corpusTool" "$work/corpus" mixed large tiny empty tricky >/dev/null
projects=(mixed large tiny empty tricky)
[ -f "$demo/varnholt.pa" ] && { cp -r "$demo" "$work/corpus/demo"; projects+=(demo); }

run() { # cli outdir
    local cli=$1 out=$2 p j
    mkdir -p "$out"
    for p in "${projects[@]}"; do
        local args=(build --project "$work/corpus/$p/varnholt.pa" --root "$work/corpus/$p/Tessarom")
        for j in 1 2 8 default; do
            local jobs=()
            [ "$j" = default ] || jobs=(--jobs "$j")
            local status=0
            "$cli" "${args[@]}" ${jobs[@]+"${jobs[@]}"} --output "$out/$p-$j.bin" \
                --report "$out/$p-$j.json" >"$out/$p-$j.out" 2>"$out/$p-$j.err" || status=$?
            echo "status $status" >>"$out/$p-$j.out"
        done
        "$cli" "${args[@]}" --output "$out/$p.hex" >/dev/null 2>&1 || true
    done
    # The reports name the image they describe, which lies in this run's folder.
    sed -i "s#$out/##g" "$out"/*.json 2>/dev/null || true
}
run "$old" "$work/old"
run "$new" "$work/new"

differ=0
for f in "$work"/old/*; do
    name=$(basename "$f")
    cmp -s "$f" "$work/new/$name" || { echo "differs: $name"; differ=1; }
done
for p in "${projects[@]}"; do
    for j in 2 8 default; do
        cmp -s "$work/old/$p-1.bin" "$work/new/$p-$j.bin" || { echo "differs: $p --jobs $j from --jobs 1"; differ=1; }
    done
done
[ "$differ" -eq 0 ] && echo "same: $(find "$work/old" -type f | wc -l) files"
exit "$differ"
