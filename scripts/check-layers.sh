#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer that is not below its own:
#   app < project < pictures < flash < lcd, device < session < cli
#                                                   session < ui < gui
# Usage: scripts/check-layers.sh [source dir]   (default: the checkout this script is in)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root/src"

declare -A may
may[app]="app"
may[project]="${may[app]} project"
may[pictures]="${may[project]} pictures"
may[flash]="${may[pictures]} flash"
may[lcd]="${may[flash]} lcd"
may[device]="${may[flash]} device"
may[session]="${may[flash]} lcd device session"
may[cli]="${may[session]} cli"
may[ui]="${may[session]} ui"
may[gui]="${may[ui]} gui"

status=0
while IFS= read -r -d '' file; do
    layer=${file%%/*}
    if [ -z "${may[$layer]+set}" ]; then
        echo "src/$file: folder '$layer' is not a known layer" >&2
        status=1
        continue
    fi
    while IFS=: read -r line target; do
        case "$target" in
            ../*|*/../*) echo "src/$file:$line: relative include \"$target\"" >&2; status=1; continue ;;
        esac
        to=${target%%/*}
        [ "$to" = "$target" ] && continue          # "name.h" beside the file
        [ -z "${may[$to]+set}" ] && continue       # a system or library header
        case " ${may[$layer]} " in
            *" $to "*) ;;
            *) echo "src/$file:$line: $layer includes $target, but $to is not below $layer" >&2
               status=1 ;;
        esac
    done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+/) {
                      t = substr($0, RSTART, RLENGTH); sub(/^[^<"]*[<"]/, "", t); print FNR ":" t }' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\0' | sort -z)
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
