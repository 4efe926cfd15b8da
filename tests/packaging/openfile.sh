#!/usr/bin/env bash
# `tessarom FILE`, as the desktop entry's Exec line runs it for a file manager, opens FILE
# as the project. The window holds FILE's lock (FILE.lock) while it runs, which shows that
# exactly FILE was opened. Arguments: the tessarom binary, the desktop file.
set -euo pipefail
tessarom=$1
desktop=$2
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"

exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "tessarom %f" ] || { echo "desktop file: Exec=$exec_line, expected 'tessarom %f'" >&2; exit 1; }

# A name a file manager may well pass: spaces and a leading dash-free relative path.
project="$work/my project.pa"
head -c 366592 /dev/zero >"$project"
command=("$tessarom" "$project") # Exec=tessarom %f with %f replaced
"${command[@]}" 2>"$work/log" &
pid=$!
for _ in $(seq 300); do
    [ -s "$project.lock" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "tessarom ended early:" >&2; cat "$work/log" >&2; exit 1; }
    sleep 0.1
done
[ -s "$project.lock" ] || { echo "tessarom FILE did not open FILE" >&2; cat "$work/log" >&2; exit 1; }
[ "$(head -n 1 "$project.lock")" = "$pid" ] || { echo "FILE.lock does not name tessarom" >&2; exit 1; }

# Two files, or a file and --project, are refused before any window opens.
for args in "a.pa b.pa" "--project a.pa b.pa"; do
    status=0
    # shellcheck disable=SC2086
    (cd "$work" && "$tessarom" $args) 2>"$work/err" || status=$?
    if [ "$status" -ne 2 ] || ! grep -q "give one parameter file" "$work/err"; then
        echo "tessarom $args: status $status, expected 2 (a usage error) and a message:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    if [ -e "$work/a.pa" ] || [ -e "$work/b.pa" ]; then
        echo "tessarom $args made a file" >&2
        exit 1
    fi
done
echo "tessarom FILE opens FILE"
