#!/usr/bin/env bash
# Checks the Debian packages that `cpack --preset package` left in DEB_DIR.
#   checkdeb.sh contents DEB_DIR   each package holds its files and no other's
#   checkdeb.sh depends DEB_DIR    tessarom-cli needs no Qt GUI library; tessarom does
#   checkdeb.sh lintian DEB_DIR    lintian -EvIL +pedantic: no error, no warning
set -euo pipefail
check=$1
dir=$2
version=${3:-1.1.0}
app_id=io.github.tessarom.Tessarom
cli_deb=$(ls "$dir"/tessarom-cli_"$version"_*.deb)
gui_deb=$(ls "$dir"/tessarom_"$version"_*.deb)
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
# holds DEB PATH...: every PATH is a file of DEB.
holds() {
    local deb=$1 path
    shift
    for path; do
        grep -qxF "./$path" <<<"$(dpkg-deb -c "$deb" | awk '{ print $6 }')" ||
            fail "$(basename "$deb") lacks $path"
    done
}
# lacks DEB REGEX: no path of DEB matches REGEX.
lacks() {
    local stray
    stray=$(dpkg-deb -c "$1" | awk '{ print $6 }' | grep -E "$2" || true)
    [ -z "$stray" ] || fail "$(basename "$1") holds $(echo $stray)"
}
field() { dpkg-deb -f "$1" "$2"; }

case $check in
contents)
    holds "$cli_deb" usr/bin/tessarom-cli usr/share/man/man1/tessarom-cli.1.gz \
        usr/lib/udev/rules.d/70-tessarom.rules usr/share/bash-completion/completions/tessarom-cli \
        usr/share/doc/tessarom-cli/copyright usr/share/doc/tessarom-cli/changelog.gz \
        usr/share/doc/tessarom-cli/README.md usr/share/doc/tessarom-cli/docs/cli.md \
        usr/share/doc/tessarom-cli/docs/formats.md usr/share/doc/tessarom-cli/docs/device.md \
        usr/share/doc/tessarom-cli/docs/build-report.schema.json \
        usr/share/doc/tessarom-cli/docs/screenshots/main-window.png \
        usr/share/doc/tessarom-cli/docs/screenshots/virtual-lcd.png
    lacks "$cli_deb" '^\./usr/(bin/tessarom$|share/(applications|icons|metainfo|mime)/)'
    holds "$gui_deb" usr/bin/tessarom usr/share/man/man1/tessarom.1.gz \
        usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
        usr/share/mime/packages/tessarom.xml usr/share/icons/hicolor/scalable/apps/$app_id.svg \
        usr/share/icons/hicolor/48x48/apps/$app_id.png \
        usr/share/doc/tessarom/copyright usr/share/doc/tessarom/changelog.gz
    lacks "$gui_deb" '^\./usr/(bin/tessarom-cli|lib/udev/|share/bash-completion/)'
    for deb in "$cli_deb" "$gui_deb"; do
        # Only what a user runs: no headers, static libraries, tests or paths outside /usr.
        lacks "$deb" '^\./usr/include/|\.a$|/tests?/|^\./(etc|opt|home)/'
        # One time for every file: the package time, not the time of the build.
        times=$(dpkg-deb -c "$deb" | awk '{ print $4, $5 }' | sort -u)
        [ "$(wc -l <<<"$times")" -eq 1 ] || fail "$(basename "$deb") holds files of several times: $times"
        owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
        [ "$owners" = root/root ] || fail "$(basename "$deb") holds files not owned by root: $owners"
    done
    for binary in usr/bin/tessarom-cli usr/bin/tessarom; do
        deb=$cli_deb
        [ "$binary" = usr/bin/tessarom ] && deb=$gui_deb
        line=$(dpkg-deb -c "$deb" | grep " \./$binary$")
        [[ $line == "-rwxr-xr-x root/root"* ]] || fail "$binary has the wrong mode or owner: $line"
    done
    # The debug symbols are in the -dbgsym packages, under the binaries' build ids.
    for name in tessarom-cli tessarom; do
        ddeb=$(ls "$dir/$name-dbgsym_${version}"_*.ddeb 2>/dev/null || true)
        if [ -z "$ddeb" ]; then
            fail "no $name-dbgsym package"
            continue
        fi
        ids=$(field "$ddeb" Build-Ids)
        [ -n "$ids" ] || fail "$(basename "$ddeb") names no build id"
        for id in $ids; do
            holds "$ddeb" "usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
        done
        [ "$(field "$ddeb" Depends)" = "$name (= $version)" ] || fail "$(basename "$ddeb"): Depends $(field "$ddeb" Depends)"
    done
    ;;
depends)
    cli_depends=$(field "$cli_deb" Depends)
    gui_depends=$(field "$gui_deb" Depends)
    has() { grep -qE "(^|, )$2( |,|$)" <<<"$1"; }
    for lib in libqt6core6 libpng16-16 libjpeg62-turbo libhidapi-hidraw0 'libstdc\+\+6' libc6; do
        has "$cli_depends" "$lib" || fail "tessarom-cli: Depends lacks $lib: $cli_depends"
    done
    for lib in libqt6gui6 libqt6widgets6 tessarom; do
        ! has "$cli_depends" "$lib" || fail "tessarom-cli needs $lib: $cli_depends"
    done
    for lib in "tessarom-cli \\(= $version\\)" libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
        has "$gui_depends" "$lib" || fail "tessarom: Depends lacks $lib: $gui_depends"
    done
    [ -z "$(field "$cli_deb" Recommends)" ] || fail "tessarom-cli recommends $(field "$cli_deb" Recommends)"
    [ "$(field "$gui_deb" Recommends)" = qt6-wayland ] || fail "tessarom: Recommends $(field "$gui_deb" Recommends)"
    for deb in "$cli_deb" "$gui_deb"; do
        for name in Section Maintainer Description Source; do
            [ -n "$(field "$deb" "$name")" ] || fail "$(basename "$deb"): control field $name is empty"
        done
    done
    ;;
lintian)
    # Info tags too, for the ones that mean a binary is not hardened or not stripped.
    out=$(lintian -EvIL +pedantic "$cli_deb" "$gui_deb" 2>&1 | grep -v '^N: ' || true)
    echo "$out"
    bad=$(grep -E '^[EW]: |hardening-no-|unstripped-binary|binary-has-unneeded-section' <<<"$out" || true)
    [ -z "$bad" ] || fail "lintian:"$'\n'"$bad"
    ;;
*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
[ "$failed" -eq 0 ] && echo "$check: both packages pass"
exit "$failed"
