#!/usr/bin/env bash
# The manual page of tessarom-cli says what the program does: the same commands and
# options as --help, the same exit statuses, and the screen sizes that render really
# draws (which docs/cli.md lists as well).
# Arguments: tessarom-cli, its man page, the demo project folder, docs/cli.md.
set -euo pipefail
cli=$1
page=$2
demo=$3
cli_md=$4
here=$(dirname "$0")
# shellcheck source=clihelp.sh
source "$here/clihelp.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
# same WHAT EXPECTED ACTUAL: compares two lists of lines.
same() {
    if [ "$2" != "$3" ]; then
        fail "$1 differ (< tessarom-cli, > the page):"
        diff <(echo "$2") <(echo "$3") >&2 || true
    fi
}

# The lines of one .SH section (its name as written after .SH) or .SS subsection.
section() {
    awk -v head="$1" '
        $0 == head { on = 1; next }
        on && /^\.S[HS] / { exit }
        on { print }' "$page"
}
# The tags of the .TP entries of the input: the line after each .TP.
tags() { awk 'after { print; after = 0 } /^\.TP/ { after = 1 }'; }
# The options named in the input, one a line.
option_names() { sed 's/\\-/-/g' | grep -oE '(^| )--?[a-z][a-z-]*' | sed 's/^ //' | sort -u; }

man_commands=$(sed -n 's/^\.SS "\([a-z][a-z-]*\).*/\1/p' "$page" | sort)
same "commands" "$(cli_commands "$cli")" "$man_commands"

for command in $(cli_commands "$cli"); do
    head=$(grep -m1 "^\.SS \"$command\b" "$page" || true)
    [ -n "$head" ] || continue
    expected=$(cli_options "$cli" "$command" | grep -vxE -- '-h|--help' || true)
    actual=$(section "$head" | tags | option_names || true)
    same "options of $command" "$expected" "$actual"
done

statuses=$(section '.SH "EXIT STATUS"' | tags | sed -n 's/^\.B \([0-9]*\)$/\1/p' | sort)
same "exit statuses" "$(cli_exit_statuses "$cli")" "$statuses"

# Screen types: every one of the 20 in the man page and in docs/cli.md, with the size
# of the PNG that render draws for it.
sizes_of() { grep -oE '(^|[ |])[0-9]+ +(\| )?[0-9]+x[0-9]+' | sed -E 's/^[ |]//; s/ +(\| )?/ /' | sort -n; }
man_sizes=$(section '.SH "SCREEN TYPES"' | sizes_of)
md_sizes=$(grep -E '^\| [0-9]+ \|' "$cli_md" | sed 's/ | /\n/g; s/^| //; s/ |$//' |
    paste -d' ' - - | sizes_of)
drawn=
for type in $(seq 0 19); do
    png=$work/$type.png
    "$cli" render --project "$demo/varnholt.pa" --root "$demo/Tessarom" --lcd-type "$type" \
        --icon 1 --output "$png" >/dev/null
    width=$(od -An -tu1 -j16 -N4 "$png" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    height=$(od -An -tu1 -j20 -N4 "$png" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    drawn+="$type ${width}x$height"$'\n'
done
drawn=$(echo -n "$drawn" | sort -n)
same "screen types of the man page" "$drawn" "$man_sizes"
same "screen types of docs/cli.md" "$drawn" "$md_sizes"

[ "$failed" -eq 0 ] && echo "the man page matches tessarom-cli"
exit "$failed"
