#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process timings of tessarom-cli against bench_floor, the same pictures decoded once
# with plain libpng / libjpeg straight into the image: ratios of medians for --jobs 1 and the
# default job count on the benchmark projects, the render of a full-screen 1920 x 1080
# message, and peak memory. Uses hyperfine when it is installed, else a loop of interleaved
# runs. Never part of the tests: the figures depend on the machine and its load.
#
#   bench/vs_floor.sh [BUILD_DIR]      RUNS=N (default 15), OUT=DIR for the images written
#                                      (default /dev/shm: the durable write of a disk is not
#                                      what is measured; OUT=/tmp measures it as well)
set -euo pipefail

build=${1:-build}
cli=$build/bin/tessarom-cli
floor=$build/bench/bench_floor
corpusTool=$build/bench/bench_corpus
runs=${RUNS:-15}
for tool in "$cli" "$floor" "$corpusTool"; do
    [ -x "$tool" ] || { echo "vs_floor.sh: $tool missing; build the tree first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${OUT:-/dev/shm}
[ -d "$out" ] && [ -w "$out" ] || out=$work
out=$(mktemp -d "$out/vs_floor.XXXXXX")
trap 'rm -rf "$work" "$out"' EXIT
"$corpusTool" "$work/corpus" mixed large tiny empty >/dev/null

echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg), runs: $runs," \
    "timer: $(command -v hyperfine >/dev/null && echo hyperfine || echo 'loop of medians')"

build_cmd() { # corpus output [options...]
    local c=$1 o=$2
    shift 2
    echo "$cli build --project $work/corpus/$c/varnholt.pa --root $work/corpus/$c/Tessarom --output $o $*"
}
floor_cmd() { echo "$floor $work/corpus/$1/pictures.txt $out/floor-$1.bin"; }

# Median seconds of each command given, one a line, in order. hyperfine runs the commands
# in rounds of five runs each, one command after the other, so that a change in the
# machine's load between the first command and the last shows in every command alike.
medians() {
    if command -v hyperfine >/dev/null; then
        local r rounds=$(((runs + 4) / 5))
        for ((r = 0; r < rounds; ++r)); do
            hyperfine -N --warmup 1 --runs 5 --export-json "$work/h$r.json" "$@" >/dev/null 2>&1
        done
        # Every "times" list of every round, by the command's place in the list.
        awk '/"command":/ { ++k } /"times":/ { inTimes = 1; next }
             inTimes && /\]/ { inTimes = 0 }
             inTimes { gsub(/[ ,]/, ""); v[k % n, ++c[k % n]] = $0 + 0 }
             END { for (i = 1; i <= n; ++i) { j = i % n; m = c[j]
                       for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b)
                           if (v[j, b] < v[j, a]) { t = v[j, a]; v[j, a] = v[j, b]; v[j, b] = t }
                       printf "%.6f\n", m % 2 ? v[j, (m + 1) / 2] : (v[j, m / 2] + v[j, m / 2 + 1]) / 2 } }' \
            n=$# "$work"/h*.json
        rm -f "$work"/h*.json
        return
    fi
    local i r
    for ((r = 0; r < runs; ++r)); do
        for ((i = 1; i <= $#; ++i)); do
            local t0 t1
            t0=$(date +%s%N)
            ${!i} >/dev/null 2>&1
            t1=$(date +%s%N)
            echo "$((t1 - t0))" >>"$work/t$i"
        done
    done
    for ((i = 1; i <= $#; ++i)); do
        sort -n "$work/t$i" | awk '{ v[NR] = $1 } END { printf "%.6f\n", v[int((NR + 1) / 2)] / 1e9 }'
        rm -f "$work/t$i"
    done
}

ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

compare() { # corpus label...
    local c=$1
    local -a cmds=("$(floor_cmd "$c")" "$(build_cmd "$c" "$out/j1-$c.bin" --jobs 1)"
        "$(build_cmd "$c" "$out/jd-$c.bin")")
    [ "$c" = mixed ] && cmds+=("$(build_cmd "$c" "$out/j8-$c.bin" --jobs 8)"
        "taskset -c 0-3 $(build_cmd "$c" "$out/t4-$c.bin" --jobs 4)"
        "taskset -c 0-7 $(build_cmd "$c" "$out/t8-$c.bin" --jobs 8)"
        "taskset -c 0-1 $(build_cmd "$c" "$out/t2-$c.bin" --jobs 2)")
    local -a t
    mapfile -t t < <(medians "${cmds[@]}")
    printf '%-6s floor %s | --jobs 1 %s = %s | default %s = %s' "$c" "$(ms "${t[0]}")" \
        "$(ms "${t[1]}")" "$(ratio "${t[1]}" "${t[0]}")" "$(ms "${t[2]}")" "$(ratio "${t[2]}" "${t[0]}")"
    if [ "$c" = mixed ]; then
        printf ' | --jobs 8 %s = %s | 4 cores %s = %s | 8 cores %s = %s | 2 cores %s = %s' \
            "$(ms "${t[3]}")" "$(ratio "${t[3]}" "${t[0]}")" "$(ms "${t[4]}")" \
            "$(ratio "${t[4]}" "${t[0]}")" "$(ms "${t[5]}")" "$(ratio "${t[5]}" "${t[0]}")" \
            "$(ms "${t[6]}")" "$(ratio "${t[6]}" "${t[0]}")"
    fi
    echo
    for f in "$out"/j*-"$c".bin "$out"/t*-"$c".bin; do
        [ -e "$f" ] || continue
        cmp -s "$f" "$out/j1-$c.bin" || echo "  IMAGES DIFFER: $f"
    done
}

echo "build against the floor, medians (goals: --jobs 1 <= 1.1x mixed, <= 1.2x large;" \
    "default <= 0.6x mixed; empty <= 1.3x)"
for c in mixed large tiny empty; do
    compare "$c"
done

mapfile -t t < <(medians "$cli render --project $work/corpus/large/varnholt.pa --root $work/corpus/large/Tessarom --lcd-type 19 --message 1 --output $out/message.png")
echo "render of the 1920x1080 message (a full-screen photo under a translucent full-screen" \
    "picture): $(ms "${t[0]}") (goal <= 100 ms)"

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
if [ -x /usr/bin/time ]; then
    echo "peak memory (goals: mixed --jobs 1 <= 24 MiB, --jobs 8 <= 64 MiB):"
    printf '  %-24s %6d KiB\n' "floor mixed" "$(peak $(floor_cmd mixed))" \
        "mixed --jobs 1" "$(peak $(build_cmd mixed "$out/m.bin" --jobs 1))" \
        "mixed --jobs 8" "$(peak $(build_cmd mixed "$out/m.bin" --jobs 8))" \
        "mixed default" "$(peak $(build_cmd mixed "$out/m.bin"))" \
        "large default" "$(peak $(build_cmd large "$out/m.bin"))" \
        "floor empty" "$(peak $(floor_cmd empty))" \
        "empty" "$(peak $(build_cmd empty "$out/m.bin"))"
else
    echo "peak memory: /usr/bin/time is missing (apt-get install time)"
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
