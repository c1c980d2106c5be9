#!/bin/sh
# The built program in a temporary program folder under a virtual X server: its main window
# appears under the edition's title (xwininfo finds it), the tip of the day follows within 10
# seconds and is closed; "Sair" of the "Arquivo" menu, reached
# from the keyboard, closes it (or its close box, when a busy machine lost those keys); the
# program ends with status 0 after storing the window's geometry.
#   programa_xvfb.sh <program folder of the build> <fechajanela helper>
set -u
build=$1
fecha=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/Vorlap" "$build/libTenpak.so" "$build/Recursos.cip" "$fecha" "$dir/" || exit 1
cat > "$dir/sessao.sh" <<'INNER'
#!/bin/sh
dir=$1
# On the virtual X server, whatever platform the tests around it chose.
env -u QT_QPA_PLATFORM "$dir/Vorlap" & pid=$!
found=0
for i in $(seq 1 480); do
  if xwininfo -root -tree | grep -q '"Vorlane KEV 2023": ("Vorlap"'; then found=1; break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.5
done
[ $found = 1 ] || { echo "no window 'Vorlane KEV 2023'"; kill $pid 2>/dev/null; exit 1; }
# The tip of the day comes a second after the window: within 10 seconds, or the start went
# wrong. The examiner closes it first.
tip=""
for i in $(seq 1 20); do
  tip=$(xdotool search --name '^Dica - ' getwindowname %@ 2>/dev/null | head -1)
  [ -n "$tip" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.5
done
[ -n "$tip" ] || { echo "no tip of the day within 10 s"; kill $pid 2>/dev/null; exit 1; }
"$dir/fechajanela" "$tip"
sleep 2
w=$(xdotool search --name '^Vorlane KEV 2023$' | head -1)
# "Sair" of "Arquivo" from the keyboard: the menu's last item.
xdotool windowfocus --sync "$w" 2>/dev/null
xdotool key --window "$w" alt; sleep 1
xdotool key Return; sleep 1
xdotool key Up; sleep 0.5
xdotool key Return
for i in $(seq 1 20); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
# Still running: the close box (a message a busy machine may have raised is closed first).
for attempt in 1 2 3 4 5; do
  kill -0 $pid 2>/dev/null || break
  xdotool key Escape
  "$dir/fechajanela" "Vorlane KEV 2023"
  for i in $(seq 1 20); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
done
if kill -0 $pid 2>/dev/null; then echo "the program did not end"; kill $pid; exit 1; fi
wait $pid
status=$?
echo "exit status $status"
exit $status
INNER
chmod +x "$dir/sessao.sh"
# A server number of its own, so that copies started at once do not race for one.
xvfb-run -a -n $(( $$ % 400 + 200 )) "$dir/sessao.sh" "$dir" || exit 1
for f in Config.dbf Atualizacoes.def; do
  [ -f "$dir/$f" ] || { echo "missing $f"; exit 1; }
done
grep -aq EstadoJanPri "$dir/Config.dbf" || { echo "EstadoJanPri not stored"; exit 1; }
echo ok
