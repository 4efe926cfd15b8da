#!/usr/bin/env bash
# Rewrites the golden files in tests/golden from the current build of the demo project.
# Run it only when an output is meant to change, and look at the diff before committing.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build build --target test_golden tessarom-cli tessarom_demo
TESSAROM_REGEN_GOLDEN=1 build/tests/bin/test_golden
git status --short tests/golden
