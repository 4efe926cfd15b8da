#!/usr/bin/env bash
# Two builds of one commit give the same packages, byte for byte: the last commit of
# SOURCE_DIR is cloned twice, into folders of different names and depths, and each clone
# makes its packages with `cmake --workflow --preset package`.
# Arguments: SOURCE_DIR.
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$source_dir" rev-parse HEAD)
echo "commit $commit"
for clone in "$work/one" "$work/second/clone"; do
    git clone -q --no-hardlinks "$source_dir" "$clone"
    git -C "$clone" checkout -q "$commit"
    # The time of a clone's files is now: only the commit may decide the packages.
    (cd "$clone" && cmake --workflow --preset package) >"$clone.log" 2>&1 || {
        echo "FAIL: the package build in $clone failed:" >&2
        tail -40 "$clone.log" >&2
        exit 1
    }
done
sums() { (cd "$1/build-package" && sha256sum -- *.deb *.ddeb); }
sums "$work/one"
if ! diff <(sums "$work/one") <(sums "$work/second/clone") >&2; then
    echo "FAIL: the two builds differ (< first clone, > second clone)" >&2
    exit 1
fi
echo "both builds give the same packages"
