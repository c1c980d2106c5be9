#!/bin/sh
# Runs a test program of the whole program on a virtual X server of its own (the server picks a
# free display number) with a window manager, openbox, as on a desktop: it stacks dialogs above
# the windows they belong to and moves the focus as the examiner clicks. A missing server, window
# manager or tool fails the test: tools/packages.txt lists them.
#   programa_wm.sh <test program> [its arguments]
set -u
for tool in Xvfb openbox xprop xdotool; do
  command -v $tool >/dev/null || { echo "$tool is missing: install tools/packages.txt"; exit 1; }
done
# What the script starts ends with it, however it ends: the system kills a program started
# through $ligado as soon as the script is gone (also when ctest's deadline kills the script),
# and SIGTERM, SIGINT or SIGHUP end the script through its EXIT trap, which ends them first.
ligado="setpriv --pdeathsig KILL"
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
dir=$(mktemp -d)
wm=""
programa=""
exec 3>"$dir/display"
$ligado Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 & xvfb=$!
exec 3>&-
trap '[ -n "$programa" ] && kill -9 $programa 2>/dev/null; [ -n "$wm" ] && kill $wm 2>/dev/null
      kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
# The server writes its display number once it is ready. It stays as it is when its last client
# leaves (-noreset): a server that resets then drops a client still connecting, and the window
# manager below connects while xprop comes and goes.
i=0
until [ -s "$dir/display" ]; do
  i=$((i + 1))
  [ $i -le 300 ] && kill -0 $xvfb 2>/dev/null || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
  sleep 0.1
done
DISPLAY=:$(head -n1 "$dir/display")
export DISPLAY
$ligado openbox --sm-disable >"$dir/openbox.log" 2>&1 & wm=$!
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1))
  [ $i -le 300 ] && kill -0 $wm 2>/dev/null || {
    echo "openbox did not start on $DISPLAY"; cat "$dir/openbox.log"
    # The server's side: whether it still runs, and what it said.
    kill -0 $xvfb 2>/dev/null && echo "Xvfb still runs" || echo "Xvfb has ended"
    cat "$dir/xvfb.log"; exit 1; }
  sleep 0.1
done
# The program in the background, so that a signal to the script is taken at once.
QT_QPA_PLATFORM=xcb $ligado "$@" & programa=$!
wait $programa
status=$?
programa=""
exit $status
