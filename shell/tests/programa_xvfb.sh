#!/bin/sh
# The built program in a temporary program folder under a virtual X server with no window
# manager, driven from outside as its user drives it: its main window appears under the
# edition's title and the tip of the day follows within 10 seconds; the tip is left open, as a
# user may leave it, while the examiner logs in, creates an evaluation ("Novo" of "Arquivo"),
# which opens, closes it ("Fechar", answering the log-out dialog) and leaves ("Sair"). Each
# dialog must hold the keyboard when it comes up. The program ends with status 0 after storing
# the window's geometry.
#   programa_xvfb.sh <program folder of the build>
set -u
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/Vorlap" "$build/libTenpak.so" "$build/Recursos.cip" "$dir/" || exit 1
cat > "$dir/sessao.sh" <<'INNER'
#!/bin/sh
dir=$1
# On the virtual X server, whatever platform the tests around it chose.
env -u QT_QPA_PLATFORM "$dir/Vorlap" & pid=$!
inicio=$(date +%s)
. "$2"
principal=$(janela '^Vorlane KEV 2023$' 240) || falha "no window 'Vorlane KEV 2023'"
passo "main window"
# The tip of the day comes a second after the window: within 10 seconds, or the start went
# wrong. It stays open, as a user may leave it, following the active window.
janela '^Dica - ' 10 >/dev/null || falha "no tip of the day within 10 s"
passo "tip of the day"

criaAvaliacao

# Close it through the log-out dialog, its field first.
sleep 2
d=$(abre 3 '^Log out$') || falha "no 'Log out' after 'Fechar'"
temTeclado "$d" || falha "'Log out' does not hold the keyboard"
teclas shift+Tab shift+Tab space
some '^Log out$' 30 || falha "'Log out' stayed open"
passo "closed"

# "Sair", the menu's last entry (again when a busy machine lost its keys).
for tentativa in 1 2 3; do
  xdotool windowfocus --sync "$principal" 2>/dev/null
  teclas alt; sleep 0.5
  teclas Return; sleep 0.5
  teclas Up Return
  fim=$(( $(agora) + 20 ))
  while kill -0 $pid 2>/dev/null && antes $fim; do sleep 0.25; done
  kill -0 $pid 2>/dev/null || break
  teclas Escape Escape
done
kill -0 $pid 2>/dev/null && falha "the program did not end"
wait $pid
status=$?
passo "exit status $status"
exit $status
INNER
chmod +x "$dir/sessao.sh"
comum=$(cd "$(dirname "$0")" && pwd)/xvfb_comum.sh
# A server number of its own, so that copies started at once do not race for one.
xvfb-run -a -n $(( $$ % 400 + 200 )) "$dir/sessao.sh" "$dir" "$comum" || exit 1
for f in Config.dbf Atualizacoes.def; do
  [ -f "$dir/$f" ] || { echo "missing $f"; exit 1; }
done
grep -aq EstadoJanPri "$dir/Config.dbf" || { echo "EstadoJanPri not stored"; exit 1; }
echo ok
