#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Screenshots of the GUI on the demo project, taken under Xvfb:
#   docs/screenshots/main-window.png  (icon mode, an icon selected)
#   docs/screenshots/virtual-lcd.png  (message mode, a message composed on the LCD)
#   docs/screenshots/lcd-fit.png      (the 1920x1080 screen at Fit on a 1366x768 desktop)
#   docs/screenshots/lcd-zoom4.png    (the 96x64 screen at 4x)
#   docs/screenshots/picker.png       (a message's Icon[4] cell completing "a" from the icons)
# Usage: scripts/screenshots.sh [build-dir]   (default: build)
#
# The shots show a neutral project folder, ~/projects/demo of a user "demo" (/home/demo),
# never this machine's paths: the GUI runs with a home of its own, mounted over /home in a
# private mount namespace (unshare) where the system allows one; elsewhere the home lies in
# a temporary folder, which then shows in the shots.
set -euo pipefail

if [[ -z ${TESSAROM_SHOTS_NAMESPACE:-} ]] &&
  unshare --user --map-root-user --mount true 2>/dev/null; then
  TESSAROM_SHOTS_NAMESPACE=1 exec unshare --user --map-root-user --mount bash "$0" "$@"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
demo=${DEMO_DIR:-$build/examples/demo}
[[ -f $demo/varnholt.pa ]] || demo=$root/build/examples/demo
gui=$build/bin/tessarom
out=$root/docs/screenshots

for tool in xvfb-run import xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
[[ -x $gui ]] || { echo "screenshots: $gui not built" >&2; exit 1; }
[[ -f $demo/varnholt.pa ]] || { echo "screenshots: no demo project in $demo" >&2; exit 1; }
mkdir -p "$out"

work=$(mktemp -d)
realhome=""
# Never removes through a mount: the real /home stays mounted until the namespace ends.
cleanup() {
  [[ -z $realhome ]] || umount -R "$realhome" 2>/dev/null || umount -l "$realhome" 2>/dev/null || true
  rm -rf --one-file-system "$work"
  [[ -z $realhome ]] || rmdir "$realhome" 2>/dev/null || true
}
trap cleanup EXIT

# The home the shots show. In the namespace the real /home stays reachable in a folder of
# its own (outside the work folder), and the folders this script needs from it are
# mounted back at their own paths.
if [[ ${TESSAROM_SHOTS_NAMESPACE:-} == 1 ]]; then
  realhome=$(mktemp -d)
  mount --rbind /home "$realhome"
  mount -t tmpfs -o mode=0755 tmpfs /home
  for path in "$root" "$build" "$demo"; do
    case $path in
      /home/*)
        mkdir -p "$path"
        mount --bind "$realhome/${path#/home/}" "$path"
        ;;
    esac
  done
  home=/home/demo
else
  echo "screenshots: no private mount namespace; the shots show $work/home" >&2
  home=$work/home
fi
project=$home/projects/demo
mkdir -p "$project"
cp -r "$demo/Tessarom" "$project/"
export HOME=$home
export XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state

# One run of the GUI: window-title-prefix output.png [options...]
# SCREEN (default 1600x1000) sizes the desktop, LCD_TYPE (default 11) the virtual LCD, and
# KEYS are pressed in the window before the shot (e.g. "ctrl+plus ctrl+plus"). DCLICK "x y"
# double-clicks that point of the window first and TYPE is typed after it; such shots take
# the screen around the window, so that popups show.
shoot() {
  local title=$1 png=$2
  shift 2
  cp "$demo/varnholt.pa" "$project/varnholt.pa"
  local profile="$XDG_CONFIG_HOME/应用程序向导生成的本地应用程序"
  mkdir -p "$profile"
  printf '[Varnholt%%20Graphic]\nLCDType=%s\n' "${LCD_TYPE:-11}" >"$profile/tessarom.conf"
  xvfb-run -a -s "-screen 0 ${SCREEN:-1600x1000}x24" bash -c '
    set -euo pipefail
    title=$1 png=$2 gui=$3 work=$4 project=$5 keys=$6 dclick=$7 typed=$8
    shift 8
    cd "$project"
    "$gui" --project "$project/varnholt.pa" --root "$project/Tessarom" "$@" >"$work/gui.log" 2>&1 &
    pid=$!
    id=""
    for _ in $(seq 100); do
      id=$(xwininfo -root -tree | awk -v t="\"$title" "index(\$0, t) { print \$1; exit }")
      [[ -n $id ]] && break
      sleep 0.1
    done
    [[ -n $id ]] || { echo "screenshots: no window \"$title\"" >&2; kill $pid; exit 1; }
    if [[ -n $keys ]]; then
      xdotool windowfocus --sync "$id"
      xdotool key $keys
    fi
    sleep 1.5 # let the window finish painting
    if [[ -n $dclick ]]; then
      xdotool windowfocus --sync "$id"
      xdotool mousemove --window "$id" $dclick click --repeat 2 --delay 80 1
      sleep 0.5
      xdotool key ctrl+a
      xdotool type --delay 80 "$typed"
      sleep 0.8
      geometry=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4}
        /Width:/ {w=\$2} /Height:/ {h=\$2} END {print w \"x\" h \"+\" x \"+\" y}")
      import -window root -crop "$geometry" +repage "$png"
    else
      import -window "$id" "$png"
    fi
    kill $pid
    wait $pid 2>/dev/null || true
  ' shoot "$title" "$png" "$gui" "$work" "$project" "${KEYS:-}" "${DCLICK:-}" "${TYPE:-}" "$@"
  echo "wrote $png"
}

shoot "TESSAROM V1.01" "$out/main-window.png" --select-icon 4
shoot "VirtualLCD_" "$out/virtual-lcd.png" --select-message 1 --show-lcd
LCD_TYPE=19 SCREEN=1366x768 shoot "VirtualLCD_" "$out/lcd-fit.png" --select-message 1 --show-lcd
LCD_TYPE=0 KEYS="ctrl+plus ctrl+plus" shoot "VirtualLCD_" "$out/lcd-zoom4.png" --select-icon 1 --show-lcd
DCLICK="384 523" TYPE=a shoot "TESSAROM V1.01" "$out/picker.png" --select-message 1
