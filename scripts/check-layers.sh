#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer that is not below its own, when
# a folder's CMakeLists.txt links a library of a layer that is not below it, or when a core
# layer (everything below cli and ui) links Qt Gui or Qt Widgets:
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

# The library names in a folder's CMakeLists.txt: tessarom_<layer>, tessarom_cli_lib.
for dir in */; do
    layer=${dir%/}
    [ -f "$layer/CMakeLists.txt" ] && [ -n "${may[$layer]+set}" ] || continue
    while read -r lib; do
        to=${lib#tessarom_}
        to=${to%_lib}
        [ -z "${may[$to]+set}" ] && continue
        case " ${may[$layer]} " in
            *" $to "*) ;;
            *) echo "src/$layer/CMakeLists.txt: $layer links $lib, but $to is not below $layer" >&2
               status=1 ;;
        esac
    done < <(grep -v '^[[:space:]]*#' "$layer/CMakeLists.txt" | grep -oE '\btessarom_[a-z_]+\b' | sort -u)
    case "$layer" in
        cli|ui|gui) ;;
        *) if grep -v '^[[:space:]]*#' "$layer/CMakeLists.txt" | grep -qE 'Qt6::(Gui|Widgets)'; then
               echo "src/$layer/CMakeLists.txt: a core layer links Qt Gui or Qt Widgets" >&2
               status=1
           fi ;;
    esac
done
[ "$status" -eq 0 ] && echo "layers: every include and every link points down"
exit "$status"
