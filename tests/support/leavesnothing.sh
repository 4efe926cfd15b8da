#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs a test binary with a temporary folder of its own (TMPDIR) and fails when the run
# leaves anything in it: every folder a test makes, its settings and state folders too,
# is gone at the end. Usage: leavesnothing.sh BINARY [ARGS...]
set -u
base=$(mktemp -d) || exit 1
trap 'rm -rf "$base"' EXIT
mkdir "$base/tmp" || exit 1
# Qt's runtime folder is made outside the folder looked at.
mkdir -m 700 "$base/runtime" || exit 1
TMPDIR="$base/tmp" XDG_RUNTIME_DIR="$base/runtime" "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "leavesnothing.sh: $1: exit status $status" >&2
    exit "$status"
fi
left=$(cd "$base/tmp" && find . -mindepth 1 | sort)
if [ -n "$left" ]; then
    echo "leavesnothing.sh: $1: left behind in TMPDIR:" >&2
    echo "$left" >&2
    exit 1
fi
exit 0
