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
falha() {
  echo "$(agora) s: $*"
  xwininfo -root -children | grep '"' | sed 's/^/  window: /'
  kill $pid 2>/dev/null
  exit 1
}
passo() { echo "$(agora) s: $*"; }
# Seconds since the start, and whether a deadline in seconds from then has not passed.
agora() { echo $(( $(date +%s) - inicio )); }
antes() { [ "$(agora)" -lt "$1" ]; }
# The visible window whose name matches (an xdotool pattern), within the seconds given; its id
# on the standard output.
janela() {
  fim=$(( $(agora) + $2 ))
  while antes $fim; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
# Waits until no visible window matches, within the seconds given.
some() {
  fim=$(( $(agora) + $2 ))
  while antes $fim; do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.25
  done
  return 1
}
# Keys to whatever window holds the keyboard, as a user types them.
teclas() { xdotool key --delay 150 "$@"; }
digita() { xdotool type --delay 120 "$1"; }
# A menu entry of "Arquivo" from the keyboard: Alt, the first menu, the entry's position.
arquivo() {
  xdotool windowfocus --sync "$principal" 2>/dev/null
  teclas alt; sleep 0.5
  teclas Return; sleep 0.5
  i=1
  while [ $i -lt "$1" ]; do teclas Down; i=$(( i + 1 )); done
  teclas Return
}
# The dialog of that name that the menu entry opens: the entry again when a busy machine lost
# its keys.
abre() {
  for tentativa in 1 2 3; do
    arquivo "$1"
    d=$(janela "$2" 20) && { echo "$d"; return 0; }
    teclas Escape Escape
  done
  return 1
}
# The dialog that must hold the keyboard: the window with the input focus, within 10 seconds.
temTeclado() {
  fim=$(( $(agora) + 10 ))
  while antes $fim; do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.25
  done
  return 1
}

principal=$(janela '^Vorlane KEV 2023$' 240) || falha "no window 'Vorlane KEV 2023'"
passo "main window"
# The tip of the day comes a second after the window: within 10 seconds, or the start went
# wrong. It stays open, as a user may leave it, following the active window.
janela '^Dica - ' 10 >/dev/null || falha "no tip of the day within 10 s"
passo "tip of the day"

# Log in and create an evaluation. A push button answers the space bar once the focus is on it:
# "Ok" is the second-last control of each dialog, two steps back from its first field.
d=$(abre 1 '^Log in$') || falha "no 'Log in' after 'Novo'"
temTeclado "$d" || falha "'Log in' does not hold the keyboard"
digita 7; teclas Tab space
d=$(janela '^Abertura de avalia' 30) || falha "no opening dialog"
temTeclado "$d" || falha "the opening dialog does not hold the keyboard"
passo "opening dialog"
# The identifier's field holds the focus; the type and the role keep their first choices.
digita 123; teclas Tab
digita "Empresa Teste"; teclas shift+Tab shift+Tab shift+Tab shift+Tab space
d=$(janela '^Cadastramento do ' 30) || falha "no creator's record"
temTeclado "$d" || falha "the creator's record does not hold the keyboard"
digita ABC; teclas shift+Tab shift+Tab space
some '^Cadastramento do ' 30 || falha "the creator's record stayed open"
dados="$dir/Dados-123-001"
fim=$(( $(agora) + 60 ))
until ls "$dados" 2>/dev/null | grep -qi '^comrex\.dbf$'; do
  antes $fim || falha "the new evaluation was not opened"; sleep 0.25
done
passo "evaluation created and open"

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
# A server number of its own, so that copies started at once do not race for one.
xvfb-run -a -n $(( $$ % 400 + 200 )) "$dir/sessao.sh" "$dir" || exit 1
for f in Config.dbf Atualizacoes.def; do
  [ -f "$dir/$f" ] || { echo "missing $f"; exit 1; }
done
grep -aq EstadoJanPri "$dir/Config.dbf" || { echo "EstadoJanPri not stored"; exit 1; }
echo ok
