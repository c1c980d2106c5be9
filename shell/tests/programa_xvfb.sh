#!/bin/sh
# The built program in a temporary program folder under a virtual X server: its main window
# appears under the edition's title, "Sair" of the "Arquivo" menu (reached from the keyboard)
# closes it, and the program ends with status 0 after storing the window's geometry.
#   programa_xvfb.sh <program folder of the build>
set -u
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/Vorlap" "$build/libTenpak.so" "$build/Recursos.cip" "$dir/" || exit 1
cat > "$dir/sessao.sh" <<'INNER'
#!/bin/sh
dir=$1
"$dir/Vorlap" & pid=$!
found=0
for i in $(seq 1 240); do
  if xwininfo -root -tree | grep -q '"Vorlane KEV 2023": ("Vorlap"'; then found=1; break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.5
done
[ $found = 1 ] || { echo "no window 'Vorlane KEV 2023'"; kill $pid 2>/dev/null; exit 1; }
sleep 2
w=$(xdotool search --name '^Vorlane KEV 2023$' | head -1)
# "Arquivo" from the keyboard, its last item "Sair"; tried again while the program lives (a
# busy machine may swallow keys sent before the menu opened).
for attempt in 1 2 3 4 5 6; do
  xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key --window "$w" Escape Escape; sleep 0.5
  xdotool key --window "$w" alt; sleep 1
  xdotool key Return; sleep 1
  xdotool key Up; sleep 0.5
  xdotool key Return
  for i in $(seq 1 20); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
  kill -0 $pid 2>/dev/null || break
done
if kill -0 $pid 2>/dev/null; then echo "the program did not end"; kill $pid; exit 1; fi
wait $pid
status=$?
echo "exit status $status"
exit $status
INNER
chmod +x "$dir/sessao.sh"
xvfb-run -a "$dir/sessao.sh" "$dir" || exit 1
for f in Config.dbf Atualizacoes.def; do
  [ -f "$dir/$f" ] || { echo "missing $f"; exit 1; }
done
grep -aq EstadoJanPri "$dir/Config.dbf" || { echo "EstadoJanPri not stored"; exit 1; }
echo ok
