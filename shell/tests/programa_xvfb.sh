#!/bin/sh
# The built program in a temporary program folder under a virtual X server with no window
# manager, driven from outside as its user drives it: its main window appears under the
# edition's title and the tip of the day follows by itself; the tip is left open, as a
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
# The tip of the day comes a second after the window by itself (a minute's wait for a busy
# machine). It stays open, as a user may leave it, following the active window.
janela '^Dica - ' 60 >/dev/null || falha "no tip of the day within 60 s"
passo "tip of the day"

criaAvaliacao

# Close it through the log-out dialog, its field first.
d=$(abre 3 '^Log out$') || falha "no 'Log out' after 'Fechar'"
temTeclado "$d" || falha "'Log out' does not hold the keyboard"
teclas shift+Tab shift+Tab space
some '^Log out$' 60 || falha "'Log out' stayed open"
passo "closed"

# "Sair", the menu's last entry (again when a busy machine lost its keys).
for tentativa in 1 2 3; do
  sossega 120 || break
  arquivo 0
  fim=$(( $(agora) + 60 ))
  while vivo && antes $fim; do sleep 0.25; done
  vivo || break
  teclas Escape Escape
done
vivo && falha "the program did not end"
wait $pid
status=$?
passo "exit status $status"
exit $status
INNER
chmod +x "$dir/sessao.sh"
comum=$(cd "$(dirname "$0")" && pwd)/xvfb_comum.sh
# A server number of its own, so that copies started at once do not race for one; a server that
# does not reset when its last client leaves (xdotool comes and goes while the program connects).
xvfb-run -a -n $(( $$ % 400 + 200 )) -s "-screen 0 1280x1024x24 -noreset" "$dir/sessao.sh" "$dir" "$comum" || exit 1
for f in Config.dbf Atualizacoes.def; do
  [ -f "$dir/$f" ] || { echo "missing $f"; exit 1; }
done
grep -aq EstadoJanPri "$dir/Config.dbf" || { echo "EstadoJanPri not stored"; exit 1; }
echo ok
