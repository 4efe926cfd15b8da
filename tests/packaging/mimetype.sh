#!/usr/bin/env bash
# Project files get the MIME type of the installed shared-mime-info entry, and the desktop
# entry is the application that opens them. SHARE is the share folder of an install
# (PREFIX/share) or the GUI's .deb, which is unpacked; FILE is a project file.
# Arguments: SHARE|DEB FILE.
set -euo pipefail
share=$(realpath "$1")
file=$(realpath "$2")
type=application/x-tessarom-project
desktop=io.github.tessarom.Tessarom.desktop
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $share == *.deb ]]; then
    dpkg-deb -x "$share" "$work/root"
    share=$work/root/usr/share
fi
export XDG_DATA_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CURRENT_DESKTOP=X-Generic
mkdir -p "$work/data/mime" "$work/data/applications" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

# Without the entry the file is only bytes, which shows the type below is ours (unless
# the package is installed on this system, which gives the type already).
before=$(XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$file")
if [ "$before" = "$type" ] && [ ! -e /usr/share/mime/packages/tessarom.xml ]; then
    echo "FAIL: $file is $type before the entry is installed: another entry gives it" >&2
    exit 1
fi

export XDG_DATA_DIRS=$work/data:/usr/share
cp -r "$share/mime/packages" "$work/data/mime/"
update-mime-database "$work/data/mime"
cp "$share/applications/$desktop" "$work/data/applications/"
update-desktop-database "$work/data/applications"

actual=$(xdg-mime query filetype "$file")
if [ "$actual" != "$type" ]; then
    echo "FAIL: xdg-mime query filetype $file gives '$actual', expected $type" >&2
    exit 1
fi
handler=$(xdg-mime query default "$type")
if [ "$handler" != "$desktop" ]; then
    echo "FAIL: $type is opened by '$handler', expected $desktop" >&2
    exit 1
fi
echo "$file: $type (was $before), opened by $handler"
