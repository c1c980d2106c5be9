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
comum=$(cd "$(dirname "$0")" && pwd)/xvfb_comum.sh
inicio=$(date +%s)
. "$comum"
dir=$(mktemp -d)
xpid=
sessao=
trap '[ -n "$sessao" ] && kill -9 $sessao 2>/dev/null; [ -n "$xpid" ] && kill $xpid 2>/dev/null
      wait 2>/dev/null; rm -rf "$dir"' EXIT
cp "$build/Vorlap" "$build/libTenpak.so" "$build/Recursos.cip" "$dir/" || exit 1
cat > "$dir/sessao.sh" <<'INNER'
#!/bin/sh
dir=$1
inicio=$(date +%s)
. "$2"
# On the virtual X server, whatever platform the tests around it chose.
$ligado env -u QT_QPA_PLATFORM "$dir/Vorlap" & pid=$!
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
# A virtual X server of its own, on a display number the server chose (-displayfd), so that
# copies started at once do not race for one; it does not reset when its last client leaves
# (xdotool comes and goes while the program connects).
$ligado Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" \
  2>"$dir/xvfb.log" &
xpid=$!
until [ -s "$dir/display" ]; do
  kill -0 $xpid 2>/dev/null && antes 30 || { echo "no X server"; cat "$dir/xvfb.log"; exit 1; }
  sleep 0.1
done
# The session in the background, so that a signal to this script is taken at once.
DISPLAY=:$(head -1 "$dir/display") $ligado "$dir/sessao.sh" "$dir" "$comum" & sessao=$!
wait $sessao || exit 1
sessao=
for f in Config.dbf Atualizacoes.def; do
  [ -f "$dir/$f" ] || { echo "missing $f"; exit 1; }
done
grep -aq EstadoJanPri "$dir/Config.dbf" || { echo "EstadoJanPri not stored"; exit 1; }
echo ok
