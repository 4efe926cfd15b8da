# Sourced by the packaging tests: what `tessarom-cli --help` and `tessarom-cli CMD --help`
# list, one name a line, sorted.

# cli_commands CLI: the commands of the "Commands:" block.
cli_commands() {
    "$1" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' | sort
}

# cli_options CLI CMD: every option of CMD, short and long, -h/--help included.
cli_options() {
    "$1" "$2" --help | sed -n '/^Options:/,/^$/p' | grep -E '^  +-' |
        sed -E 's/^ +//; s/  .*//; s/ <[^>]*>//g; s/=[^ ,]*//g' | tr ',' '\n' | sed 's/^ *//; s/ .*//' |
        grep -E '^-' | sort -u
}

# cli_exit_statuses CLI: the numbers of the "Exit status:" line.
cli_exit_statuses() {
    "$1" --help | sed -n 's/^Exit status: //p' | grep -oE '(^|, )[0-9]+' | grep -oE '[0-9]+' | sort
}
