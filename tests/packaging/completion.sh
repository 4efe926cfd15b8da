#!/usr/bin/env bash
# The bash completion of tessarom-cli, driven as bash drives it: COMP_WORDS and COMP_CWORD
# set, the completion function called, COMPREPLY read. Its commands and options are the
# ones --help lists. Arguments: tessarom-cli, the completion file.
set -uo pipefail
cli=$(realpath "$1")
completion=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=clihelp.sh
source "$here/clihelp.sh"
# shellcheck source=/dev/null
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p content/pics "sub dir"
touch varnholt.pa other.pa project.json flash.bin flash.hex home.png notes.txt "sub dir/x.pa"

failed=0
# completes "WORDS" "EXPECTED": the last word of WORDS is the one being completed; EXPECTED
# is the sorted, space-separated list of completions.
completes() {
    local line=$1 expected=$2
    # bash breaks words at "=" as well: --project=x is "--project" "=" "x".
    local words=${line//=/ = }
    read -ra COMP_WORDS <<<"$words"
    [[ $words == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _tessarom_cli
    local actual
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs -d '\n' echo)
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: '$line' completes to '$actual', expected '$expected'" >&2
        failed=1
    fi
}

completes "tessarom-cli " "build check devices diff export import info render"
completes "tessarom-cli b" "build"
completes "tessarom-cli --verbose i" "import info"
completes "tessarom-cli --ver" "--verbose --version"
completes "tessarom-cli build --pro" "--project"
completes "tessarom-cli build --project " "content other.pa sub dir varnholt.pa"
completes "tessarom-cli build --project=" "content other.pa sub dir varnholt.pa"
completes "tessarom-cli build --project v" "varnholt.pa"
completes "tessarom-cli build --project s" "sub dir"
completes "tessarom-cli build --project content/" "content/pics"
completes "tessarom-cli build --project varnholt.pa --output " "content flash.bin flash.hex sub dir"
completes "tessarom-cli build --type " "bin c hex srec"
completes "tessarom-cli build --srec-address-bits " "16 24 32"
completes "tessarom-cli build -j " ""
completes "tessarom-cli build --base " ""
completes "tessarom-cli render --output " "content home.png sub dir"
completes "tessarom-cli render --lcd-type 1" "1 10 11 12 13 14 15 16 17 18 19"
completes "tessarom-cli render --lcd-type " "$(echo {0..19} | tr ' ' '\n' | sort | xargs)"
completes "tessarom-cli render --root " "content sub dir"
completes "tessarom-cli render --icon " ""
completes "tessarom-cli export --output " "content project.json sub dir"
completes "tessarom-cli render --output-dir " "content sub dir"
completes "tessarom-cli diff " "content other.pa sub dir varnholt.pa"
completes "tessarom-cli diff varnholt.pa --root-new " "content sub dir"
completes "tessarom-cli diff --j" "--json"
completes "tessarom-cli import " "content project.json sub dir"
completes "tessarom-cli import project.json --" "--help --project"
completes "tessarom-cli devices " "--help --json -h"
completes "tessarom-cli build --map " "content sub dir"
completes "tessarom-cli build --report " "content project.json sub dir"

# Every command and every option that --help lists, and no other.
completes "tessarom-cli " "$(cli_commands "$cli" | xargs)"
for command in $(cli_commands "$cli"); do
    completes "tessarom-cli $command -" "$(cli_options "$cli" "$command" | xargs)"
done

[ "$failed" -eq 0 ] && echo "completion works"
exit "$failed"
