#!/usr/bin/env bash
# Two windows and an import racing for one project, ROUNDS times (default 100). Each round
# starts two project documents (tessarom_raceclient: a window without its widgets) and a
# `tessarom-cli import` at once; each window writes once when it holds the lock, the import
# retries until the project is free. Afterwards every window's write must rest on the latest
# write before it (none lost, none made from a stale image), no window may stay read-only
# for more than a second after the holder let go, and the project is whole.
# Usage: scripts/lock-race.sh [ROUNDS] [BUILD_DIR]
# TESSAROM_WRITABLE_MS (default 1000) is the bound on the wait; a loaded machine may need more.
set -euo pipefail
rounds=${1:-100}
build=${2:-build}
cli=$build/bin/tessarom-cli
client=$build/tests/bin/tessarom_raceclient
for tool in "$cli" "$client"; do
    [ -x "$tool" ] || { echo "lock-race: $tool is missing; build first" >&2; exit 2; }
done
work=$(mktemp -d); [ -z "${KEEP:-}" ] || echo "work: $work" >&2
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
project=$work/varnholt.pa
src=$(dirname "$0")/../examples/demo/project.json
"$cli" import "$src" --project "$project"
now() { date +%s%3N; }
log=$work/log
: >"$log"
for r in $(seq "$rounds"); do
    # The import writes icon 1 at 30000 + round.
    sed "0,/\"xs\": [0-9]*/s//\"xs\": $((30000 + r))/" "$src" >"$work/import.json"
    "$client" "$project" 1 "$r" $((RANDOM % 40)) >"$work/a" &
    a=$!
    "$client" "$project" 2 "$r" $((RANDOM % 40)) >"$work/b" &
    b=$!
    (
        for _ in $(seq 200); do
            start=$(now)
            if "$cli" import "$work/import.json" --project "$project" 2>"$work/ierr"; then
                echo "import after=$((30000 + r)) start=$start end=$(now)"
                exit 0
            fi
            grep -q "the project is open in" "$work/ierr" || { cat "$work/ierr" >&2; exit 1; }
            sleep 0.01
        done
        echo "import gave up"
    ) >"$work/i" &
    i=$!
    status=0
    wait "$a" || status=$?
    wait "$b" || status=$?
    wait "$i" || status=$?
    for f in a b i; do sed "s/^/$r $f /" "$work/$f" >>"$log"; done
    [ "$status" -eq 0 ] || { echo "lock-race: round $r: a process failed ($status)" >&2; cat "$log" >&2; exit 1; }
done
"$cli" info --project "$project" >/dev/null
python3 - "$log" "$project" "${TESSAROM_WRITABLE_MS:-1000}" <<'PY'
import re, struct, sys
log, project, bound = sys.argv[1], sys.argv[2], int(sys.argv[3])
rounds = {}
for line in open(log):
    r, who, rest = line.split(' ', 2)
    kv = dict(re.findall(r'(\w+)=(-?\d+)', rest))
    ev = rest.split()[0]
    rounds.setdefault(int(r), {}).setdefault(who, {})[ev] = {k: int(v) for k, v in kv.items()}
stale = lost = overlap = 0
worst = 0
writes = 0
readonly_opens = 0
for r, who in sorted(rounds.items()):
    imp = who['i'].get('import')
    wins = sorted((w for w in (who['a'], who['b'])), key=lambda w: w['lock']['t'])
    for w in wins:
        writes += 1
        wrote = w['wrote']
        stale += wrote['stale'] or wrote['outcome'] != 0
        if imp and imp['start'] < w['release']['t'] and imp['end'] > w['lock']['t'] and \
                imp['end'] < w['release']['t'] and imp['start'] > w['lock']['t']:
            overlap += 1
    # What each window built on must be the latest write before it took the lock.
    first, second = wins
    if first['open']['readonly'] == 0 and second['open']['readonly'] == 1:
        readonly_opens += 1
        worst = max(worst, second['lock']['t'] - first['release']['t'])
    latest_before_second = first['wrote']['after']
    if imp and first['release']['t'] <= imp['end'] <= second['lock']['t'] + 50 and \
            imp['start'] >= first['lock']['t']:
        latest_before_second = None  # the import may have landed in between
    if latest_before_second is not None and second['wrote']['before'] not in \
            (latest_before_second, imp['after'] if imp else -1):
        lost += 1
data = open(project, 'rb').read()
assert len(data) == 366592, len(data)
print(f"rounds {len(rounds)}, window writes {writes}, stale or failed writes {stale}, "
      f"writes not resting on the latest one {lost}, import inside a window's hold {overlap}, "
      f"second window opened read-only {readonly_opens} times, longest wait after the holder "
      f"let go {worst} ms")
sys.exit(1 if stale or lost or overlap or worst > bound else 0)
PY
