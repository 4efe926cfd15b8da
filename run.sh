#!/usr/bin/env bash
# Builds TESSAROM and starts it on the bundled demo project.
# Without a display it builds the demo's flash image with the command-line tool instead.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tessarom_install_missing
tessarom_build default

demo=build/examples/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/tessarom ]; then
    exec build/bin/tessarom --project "$demo/varnholt.pa" --root "$demo/Tessarom" "$@"
fi
echo "No display: building the demo flash image with tessarom-cli." >&2
build/bin/tessarom-cli info --project "$demo/varnholt.pa"
build/bin/tessarom-cli build --project "$demo/varnholt.pa" --root "$demo/Tessarom" --output "$demo/demo.bin"
echo "Wrote $demo/demo.bin" >&2
