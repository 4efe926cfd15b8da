#!/usr/bin/env bash
# The CI recipes of docs/cli.md run as written: the shell lines of each YAML block (the
# `run:` steps of GitHub Actions, the `script:` lines of GitLab CI) are taken from the page
# and run on the demo project, with content/ holding its JSON and pictures. The install
# step is left out: the tessarom-cli under test is on PATH. Every artifact the recipe
# uploads must be there afterwards.
# Arguments: tessarom-cli, docs/cli.md, the demo's sources (project.json, Tessarom/).
set -euo pipefail
cli=$(realpath "$1")
page=$(realpath "$2")
demo=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The YAML block that follows the line TITLE.
yaml_block() {
    awk -v title="$1" '
        $0 == title { found = 1; next }
        found && /^```yaml/ { on = 1; next }
        on && /^```/ { exit }
        on { print }' "$page"
}
# The shell lines of `run:` keys: `run: LINE`, or `run: |` and the lines indented below it.
github_lines() {
    awk '
        block && match($0, /^ */) && RLENGTH > indent { print substr($0, indent + 3); next }
        { block = 0 }
        match($0, /^ *(- )?run: *\| *$/) { block = 1; match($0, /^ */); indent = RLENGTH; next }
        match($0, /run: /) { print substr($0, RSTART + RLENGTH) }'
}
# The `- LINE` items below `script:` and `before_script:`.
gitlab_lines() {
    awk '
        /^  [a-z_]+:/ { on = ($1 == "script:" || $1 == "before_script:"); next }
        on && /^    - / { print substr($0, 7) }'
}
# The artifact paths: `path: GLOB` (GitHub) or the `- GLOB` items below `paths:` (GitLab).
artifact_paths() {
    awk '
        /^ *path: / { print $2 }
        /^ *paths:/ { on = 1; next }
        on && /^ *- / { print $2; next }
        { on = 0 }'
}

failed=0
for recipe in "GitHub Actions:" "GitLab CI:"; do
    block=$(yaml_block "$recipe")
    case $recipe in
        GitHub*) lines=$(github_lines <<<"$block") ;;
        *) lines=$(gitlab_lines <<<"$block") ;;
    esac
    lines=$(grep -v 'apt-get' <<<"$lines" || true)
    if ! grep -q 'tessarom-cli build' <<<"$lines"; then
        echo "FAIL: no tessarom-cli build line in the $recipe recipe" >&2
        failed=1
        continue
    fi
    dir=$work/${recipe%% *}
    mkdir -p "$dir/content"
    cp "$demo/project.json" "$dir/content/"
    cp -r "$demo/Tessarom/." "$dir/content/"
    printf 'set -e\n%s\n' "$lines" >"$dir/recipe.sh"
    if ! (cd "$dir" && PATH="$(dirname "$cli"):$PATH" bash "$dir/recipe.sh") >"$dir/log" 2>&1; then
        echo "FAIL: the $recipe recipe failed:" >&2
        cat "$dir/recipe.sh" "$dir/log" >&2
        failed=1
        continue
    fi
    for path in $(artifact_paths <<<"$block"); do
        # shellcheck disable=SC2086 # the path is a glob
        if ! compgen -G "$dir/$path" >/dev/null; then
            echo "FAIL: the $recipe recipe left no $path" >&2
            failed=1
        fi
    done
    echo "$recipe recipe: $(wc -l <<<"$lines") lines ran"
done
exit "$failed"
