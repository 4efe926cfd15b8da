#!/usr/bin/env bash
# Builds TESSAROM and runs every test with CTest.
#   ./test.sh            default build
#   ./test.sh --asan     the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./test.sh --tsan     the device tests and the parallel build under ThreadSanitizer
#   ./test.sh --lint     the style gates: clang-format, the strict-warnings build, clang-tidy
#   ./test.sh --package  build the Debian packages (preset package, in build-package/),
#                        check them with lintian and check that two clones build them alike;
#                        the suite itself is left to the plain run
#   ./test.sh --browser  the gallery and the diff page in headless Chromium (installed for it)
set -euo pipefail
cd "$(dirname "$0")"
preset=default
package=0
lint=0
browser=0
targets=()
ctest_args=()
for arg in "$@"; do
    case "$arg" in
        --asan) preset=asan ;;
        --tsan) preset=tsan; ctest_args+=(-L device); targets=(test_device test_device_cli test_flash test_lcd test_cli_gallery) ;;
        --lint) lint=1 ;;
        --package) package=1 ;;
        --browser) browser=1 ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        *) ctest_args+=("$arg") ;;
    esac
done
[ "$package" -eq 1 ] && export TESSAROM_EXTRA_PACKAGES="dpkg-dev file lintian git xdg-utils libfile-mimeinfo-perl"
[ "$lint" -eq 1 ] && export TESSAROM_EXTRA_PACKAGES="clang-format clang-tidy"
[ "$browser" -eq 1 ] && export TESSAROM_EXTRA_PACKAGES="chromium"
source scripts/deps.sh
tessarom_install_missing
[ "$lint" -eq 1 ] && exec scripts/lint.sh
if [ "$browser" -eq 1 ]; then
    # Only the pages' test: the command-line tool and the demo, then Chromium.
    cmake --preset default -DTESSAROM_BROWSER_TESTS=ON >&2
    status=0
    tessarom_build default tessarom-cli && ctest --preset default -L browser --output-on-failure || status=$?
    cmake --preset default -DTESSAROM_BROWSER_TESTS=OFF >/dev/null
    exit "$status"
fi
tessarom_build "$preset" ${targets[@]+"${targets[@]}"}
export QT_QPA_PLATFORM=offscreen
# The package run checks the packages only: the suite itself is the plain run's.
[ "$package" -eq 1 ] || ctest --preset "$preset" -j "$(nproc)" ${ctest_args[@]+"${ctest_args[@]}"}
# The decode threads of a build and the PNG writer's, and the gallery's screens drawn side
# by side, which the device label does not cover.
[ "$preset" = tsan ] && ctest --preset tsan -j "$(nproc)" -R 'ParallelBuild|PictureDecodePool|StreamedBinOutput|PngRoundTrip|SharedPictures'
if [ "$package" -eq 1 ]; then
    cmake --preset default -DTESSAROM_PACKAGE_TESTS=ON >&2
    status=0
    cmake --workflow --preset package >&2 && ctest --preset default -L package || status=$?
    # The package checks need a .deb; later plain runs leave them out again.
    cmake --preset default -DTESSAROM_PACKAGE_TESTS=OFF >/dev/null
    exit "$status"
fi
