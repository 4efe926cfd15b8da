#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Sourced by run.sh and test.sh; extra package names may be passed in TESSAROM_EXTRA_PACKAGES.
tessarom_packages=(qt6-base-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev libhidapi-dev libudev-dev
    libgtest-dev libgmock-dev libbenchmark-dev cmake ninja-build g++ pkg-config
    desktop-file-utils appstream librsvg2-bin groff-base python3-jsonschema
    srecord binutils make
    ${TESSAROM_EXTRA_PACKAGES:-})

tessarom_install_missing() {
    local missing=()
    local p
    for p in "${tessarom_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        apt-get update -qq >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
    else
        echo "Missing packages. Run as root:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        return 1
    fi
}

# tessarom_build <preset> [targets...]: configure once, then build incrementally.
tessarom_build() {
    local preset=$1; shift
    local dir=build
    [ "$preset" != default ] && dir=build-$preset
    if [ ! -f "$dir/build.ninja" ]; then
        cmake --preset "$preset" >&2 || return 1
    fi
    cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"} >&2
}
