#!/bin/bash
# Runs the real `tessarom` against the programmer stand-in on an X server and prints what
# happened, with timings, and the stand-in's log:
#   DISPLAY=:43 tools/hidstandin/underx.sh boxes|read-stall|read-stall-close|write-stall [work-dir]
# Needs a built tree (build/), an X server with a window manager (Xvfb + openbox will do),
# xdotool, xprop, wmctrl and ImageMagick's import (screenshots land in the work folder).
# TESSAROM=path runs another build of the executable (to compare with an older one).
set -u
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work" && cd "$work" || exit 1
ms() { echo $(( $(date +%s%N) / 1000000 )); }
rm -rf log.txt out.txt config demo ctl
cp -r "$repo/build/examples/demo" demo && mkfifo ctl
ctl() { echo "$*" > ctl; }
start() {
  HIDSTANDIN_LOG=$work/log.txt HIDSTANDIN_CONTROL=$work/ctl HIDSTANDIN_DEVICES="$1" \
  XDG_CONFIG_HOME=$work/config LD_PRELOAD=$repo/build/lib/libhidstandin.so \
    "${TESSAROM:-$repo/build/bin/tessarom}" --project "$work/demo/varnholt.pa" --root "$work/demo/Tessarom" > out.txt 2>&1 &
  PID=$!
  MAIN=$(xdotool search --sync --onlyvisible --name 'TESSAROM V1.01' | head -1)
  sleep 0.5
}
box() { xdotool search --onlyvisible --name '^tessarom$' 2>/dev/null | head -1; }
waitbox() { for i in $(seq 100); do b=$(box); [ -n "$b" ] && { echo $b; return; }; sleep 0.05; done; }
# Time from a click on ScreenSet to the Settings dialog being on screen.
settings_latency() {
  local t0 t1
  t0=$(ms); xdotool mousemove --window $MAIN 1119 93 click 1
  xdotool search --sync --onlyvisible --name '^Settings$' >/dev/null; t1=$(ms)
  echo "input answered (Settings dialog shown) after $((t1-t0)) ms"
  local s; s=$(xdotool search --onlyvisible --name '^Settings$' | head -1)
  xdotool windowactivate --sync $s key Escape; sleep 0.3
}
# Time from a click on the log pane until the window has handled it: Qt stamps
# _NET_WM_USER_TIME on the window when its event loop processes the button press.
usertime() { xprop -id $MAIN _NET_WM_USER_TIME 2>/dev/null | grep -o '[0-9]*$'; }
probe() {
  local before t0 t1 i
  xdotool mousemove --window $MAIN 1000 500; before=$(usertime); t0=$(ms)
  xdotool mousedown 1
  for i in $(seq 2000); do [ "$(usertime)" != "$before" ] && break; done
  t1=$(ms); xdotool mouseup 1
  echo "$1: button press answered within $((t1-t0)) ms (xdotool and xprop take ~20 of them)"
}
close_main() {
  local t0 t1
  t0=$(ms); wmctrl -c 'TESSAROM V1.01'; wait $PID; STATUS=$?; t1=$(ms)
  echo "closed after $((t1-t0)) ms with status $STATUS"
}
case "$1" in
boxes)
  start "/dev/hidraw-a,0712,00a0,1,usb-a;/dev/hidraw-b,0712,00a0,1,usb-b"
  b=$(waitbox); echo "box 1 up: $b"; import -window root shot-boxes-1.png
  ctl "plug /dev/hidraw-c,0712,00a0,1,usb-c"; sleep 1
  echo "while box 1 shows, after the arrival: $(grep -c 'open /dev' log.txt) opens so far"
  import -window root shot-boxes-2.png
  xdotool windowactivate --sync $b key Return; sleep 0.8
  b2=$(waitbox); echo "box 2 up: $b2"; import -window root shot-boxes-3.png
  xdotool windowactivate --sync $b2 key Return; sleep 0.8
  echo "box after OK on box 2: '$(box)'"; kill -0 $PID && echo "window still running"
  import -window root shot-boxes-4.png
  close_main ;;
read-stall)
  start "/dev/hidraw-a,0712,00a0,1,usb-a"
  probe "baseline, nothing stalled"; settings_latency
  ctl "stall-read 10000"; sleep 0.3
  probe "read stalled"
  ctl "unplug /dev/hidraw-a"; sleep 0.02; probe "removal while the read is stalled"
  settings_latency
  ctl "plug /dev/hidraw-a,0712,00a0,1,usb-a"; sleep 0.02; probe "arrival while the read is stalled"
  sleep 0.3; probe "after the 200 ms pause, reopen waiting for the stuck reader"
  import -window root shot-read-stall.png
  close_main ;;
read-stall-close)
  start "/dev/hidraw-a,0712,00a0,1,usb-a"
  ctl "stall-read 10000"; sleep 0.3
  probe "read stalled, link open"
  close_main ;;
write-stall)
  start "/dev/hidraw-a,0712,00a0,1,usb-a"
  probe "baseline, nothing stalled"
  xdotool mousemove --window $MAIN 1076 348 click 1; sleep 0.3   # SYNC on
  ctl "stall-write 10000"; sleep 0.1
  xdotool mousemove --window $MAIN 855 53 click 1                # select 2-battery: its report stalls
  sleep 0.02; probe "write stalled"
  xdotool mousemove --window $MAIN 855 68 click 1; sleep 0.05     # three more selections, queued
  xdotool mousemove --window $MAIN 855 83 click 1; sleep 0.05
  xdotool mousemove --window $MAIN 855 98 click 1
  sleep 0.02; probe "three more selections queued behind it"
  settings_latency
  import -window root shot-write-stall.png
  close_main ;;
esac
echo "--- stand-in log ($work/log.txt)"; sed "s/^[0-9]* //" log.txt
