#!/usr/bin/env bash
# Runs window_fit (the program given as $1) on a virtual 1366x768 screen with a window
# manager, with the fonts at 120 dpi (the desktops' "large text") and at 96 dpi. Exits 77
# (skipped) where Xvfb or the window manager is not installed.
set -euo pipefail
program=$1
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "no Xvfb or openbox"; exit 77; }

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
trap 'kill $wm 2>/dev/null || true; kill $xvfb; rm -rf "$home"' EXIT
export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/state
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
# The windows are framed only once the window manager has taken the screen.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
for dpi in 120 96; do
    QT_QPA_PLATFORM=xcb QT_FONT_DPI=$dpi "$program"
done
