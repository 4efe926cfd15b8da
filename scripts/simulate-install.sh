#!/usr/bin/env bash
# Simulates installing packages on a fresh Debian 12 with `apt-get -s` against a root of
# its own, and prints how many packages and how much disk the install pulls in; the
# names go to ROOT/last.list. The base system is what the debian:12 image holds: every
# Essential and required package, and apt. It needs the network once, for the package
# lists of deb.debian.org. Nothing is installed on this machine.
#   scripts/simulate-install.sh ROOT [apt-get options] PACKAGE|./FILE.deb...
set -euo pipefail
root=$(realpath -m "$1")
shift
mkdir -p "$root"/etc/apt/{sources.list.d,preferences.d,apt.conf.d} \
    "$root"/var/lib/apt/lists/partial "$root"/var/cache/apt/archives/partial "$root"/var/lib/dpkg
apt_opts=(-o "Dir=$root" -o "Dir::State::status=$root/var/lib/dpkg/status"
    -o "Dir::Etc::TrustedParts=/etc/apt/trusted.gpg.d" -o APT::Architecture=amd64
    -o Debug::NoLocking=1)
# The first word of the Inst lines of `apt-get -s`, with its version: NAME=VERSION.
installs() { awk '/^Inst /{ print $2 "=" substr($3, 2) }'; }

if [ ! -s "$root/var/lib/dpkg/status" ]; then
    cat >"$root/etc/apt/sources.list" <<SOURCES
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
    : >"$root/var/lib/dpkg/status"
    apt-get "${apt_opts[@]}" update -qq
    mapfile -t base < <(apt-cache "${apt_opts[@]}" dumpavail |
        awk -v RS= '/\nPriority: required/ || /\nEssential: yes/ {
            match($0, /^Package: [^\n]+/); print substr($0, 10, RLENGTH - 9) }' | sort -u)
    apt-get "${apt_opts[@]}" -s install "${base[@]}" apt | installs >"$root/base.list"
    while read -r pkg; do
        apt-cache "${apt_opts[@]}" show "$pkg" | awk -v RS= 'NR == 1' |
            sed '/^Package:/a Status: install ok installed'
        echo
    done <"$root/base.list" >"$root/status.new"
    mv "$root/status.new" "$root/var/lib/dpkg/status"
    echo "base system: $(wc -l <"$root/base.list") packages" >&2
fi

out=$(apt-get "${apt_opts[@]}" -s install "$@")
mapfile -t inst < <(installs <<<"$out")
size=0
for pkg in "${inst[@]}"; do
    kib=$( (apt-cache "${apt_opts[@]}" show "$pkg" 2>/dev/null || true) |
        awk '/^Installed-Size:/{ print $2; exit }')
    size=$((size + ${kib:-0}))
done
# A local .deb is not in the lists: its size is in its own control file.
for arg; do
    if [[ $arg == *.deb ]]; then
        size=$((size + $(dpkg-deb -f "$arg" Installed-Size)))
    fi
done
printf '%s\n' "${inst[@]%%=*}" | sort >"$root/last.list"
echo "${#inst[@]} packages, $((size / 1024)) MiB installed"
