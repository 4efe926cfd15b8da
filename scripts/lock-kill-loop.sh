#!/usr/bin/env bash
# SIGKILL, KILLS times (default 500), at a random moment of a window's start-up, of an
# import or of a save loop. After every kill the project must be writable again at once:
# the next `tessarom-cli import` succeeds within a second, the project is whole, and the
# temporaries a killed save left behind are gone once the next holder of the lock is done.
# Usage: scripts/lock-kill-loop.sh [KILLS] [BUILD_DIR]
# TESSAROM_WRITABLE_MS (default 1000) is the bound; a loaded machine may need more.
set -euo pipefail
kills=${1:-500}
build=${2:-build}
gui=$build/bin/tessarom
cli=$build/bin/tessarom-cli
writer=$build/tests/bin/tessarom_crashwriter
for tool in "$gui" "$cli" "$writer"; do
    [ -x "$tool" ] || { echo "lock-kill-loop: $tool is missing; build first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"
project=$work/varnholt.pa
json=$(dirname "$0")/../examples/demo/project.json
"$cli" import "$json" --project "$project"
ms() { date +%s%3N; }
bound=${TESSAROM_WRITABLE_MS:-1000}
worst=0
slow=0
declare -A phases=([start-up]=0 [import]=0 [save]=0)
for k in $(seq "$kills"); do
    case $((k % 3)) in
    0) phase=start-up; "$gui" --project "$project" --root "$work" >/dev/null 2>&1 & delay=$((RANDOM % 400)) ;;
    1) phase=import; "$cli" import "$json" --project "$project" 2>/dev/null & delay=$((RANDOM % 30)) ;;
    2) phase=save; "$writer" parameter "$project" >/dev/null 2>&1 & delay=$((RANDOM % 60)) ;;
    esac
    pid=$!
    sleep "0.$(printf '%03d' "$delay")"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    phases[$phase]=$((phases[$phase] + 1))
    start=$(ms)
    until "$cli" import "$json" --project "$project" 2>"$work/err"; do
        if [ $(($(ms) - start)) -gt "$bound" ]; then
            echo "lock-kill-loop: kill $k ($phase): not writable after $bound ms:" >&2
            cat "$work/err" >&2
            exit 1
        fi
    done
    took=$(($(ms) - start))
    [ "$took" -le "$worst" ] || worst=$took
    [ "$took" -lt 200 ] || slow=$((slow + 1))
    size=$(stat -c %s "$project")
    [ "$size" -eq 366592 ] || { echo "lock-kill-loop: kill $k ($phase): project is $size bytes" >&2; exit 1; }
done
"$cli" info --project "$project" >/dev/null
left=$(find "$work" -maxdepth 1 -name 'varnholt.pa.saving-*' | wc -l)
others=$(find "$work" -maxdepth 1 -name 'varnholt.pa*' ! -name varnholt.pa ! -name 'varnholt.pa.lock' | wc -l)
echo "kills $kills (start-up ${phases[start-up]}, import ${phases[import]}, save ${phases[save]}):" \
    "next import writable after at most $worst ms ($slow took 200 ms or more)," \
    "temporaries left $left, other leftovers $others"
[ "$left" -eq 0 ] && [ "$others" -eq 0 ]
