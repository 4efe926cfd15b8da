#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Screenshots of the GUI on the demo project, taken under Xvfb:
#   docs/screenshots/main-window.png  (icon mode, an icon selected)
#   docs/screenshots/virtual-lcd.png  (message mode, a message composed on the LCD)
#   docs/screenshots/lcd-fit.png      (the 1920x1080 screen at Fit on a 1366x768 desktop)
#   docs/screenshots/lcd-zoom4.png    (the 96x64 screen at 4x)
#   docs/screenshots/picker.png       (a message's Icon[4] cell completing "a" from the icons)
# Usage: scripts/screenshots.sh [build-dir]   (default: build)
set -euo pipefail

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
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

# One run of the GUI: window-title-prefix output.png [options...]
# SCREEN (default 1600x1000) sizes the desktop, LCD_TYPE (default 11) the virtual LCD, and
# KEYS are pressed in the window before the shot (e.g. "ctrl+plus ctrl+plus"). DCLICK "x y"
# double-clicks that point of the window first and TYPE is typed after it; such shots take
# the screen around the window, so that popups show.
shoot() {
  local title=$1 png=$2
  shift 2
  cp "$demo/varnholt.pa" "$work/varnholt.pa"
  local profile="$XDG_CONFIG_HOME/应用程序向导生成的本地应用程序"
  mkdir -p "$profile"
  printf '[Varnholt%%20Graphic]\nLCDType=%s\n' "${LCD_TYPE:-11}" >"$profile/tessarom.conf"
  xvfb-run -a -s "-screen 0 ${SCREEN:-1600x1000}x24" bash -c '
    set -euo pipefail
    title=$1 png=$2 gui=$3 work=$4 demo=$5 keys=$6 dclick=$7 typed=$8
    shift 8
    "$gui" --project "$work/varnholt.pa" --root "$demo/Tessarom" "$@" >"$work/gui.log" 2>&1 &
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
  ' shoot "$title" "$png" "$gui" "$work" "$demo" "${KEYS:-}" "${DCLICK:-}" "${TYPE:-}" "$@"
  echo "wrote $png"
}

shoot "TESSAROM V1.01" "$out/main-window.png" --select-icon 4
shoot "VirtualLCD_" "$out/virtual-lcd.png" --select-message 1 --show-lcd
LCD_TYPE=19 SCREEN=1366x768 shoot "VirtualLCD_" "$out/lcd-fit.png" --select-message 1 --show-lcd
LCD_TYPE=0 KEYS="ctrl+plus ctrl+plus" shoot "VirtualLCD_" "$out/lcd-zoom4.png" --select-icon 1 --show-lcd
DCLICK="384 523" TYPE=a shoot "TESSAROM V1.01" "$out/picker.png" --select-message 1
