#!/bin/sh
# The end of a desktop session, with an evaluation and its comment editor open: the X server
# goes away under the program, and later the session sends SIGTERM. Each time the program closes
# the evaluation by itself: it ends without a fatal report in "LogDeErros.txt", and the next
# start opens the evaluation without the alert that its last session ended abnormally. The X
# servers are the test's own, each on a display number the server chose (-displayfd).
#   encerramento_xvfb.sh <program folder of the build>
set -u
build=$1
comum=$(cd "$(dirname "$0")" && pwd)/xvfb_comum.sh
dir=$(mktemp -d)
xpid=
pid=
fimDoTeste() {
  vivo && kill -9 $pid 2>/dev/null
  [ -n "$xpid" ] && kill $xpid 2>/dev/null
  rm -rf "$dir"
}
trap fimDoTeste EXIT
cp "$build/Vorlap" "$build/libTenpak.so" "$build/Recursos.cip" "$dir/" || exit 1
inicio=$(date +%s)
. "$comum"
log="$dir/LogDeErros.txt"

# A virtual X server of its own; DISPLAY names it. It does not reset when its last client leaves
# (-noreset): the program connects while xdotool comes and goes, and a reset drops a connection
# on its way.
servidor() {
  rm -f "$dir/display"
  $ligado Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" \
    2>/dev/null &
  xpid=$!
  fim=$(( $(agora) + 30 ))
  until [ -s "$dir/display" ]; do
    antes $fim || falha "no X server"; sleep 0.1
  done
  DISPLAY=:$(head -1 "$dir/display")
  export DISPLAY
}
# The program on the current server, up to its main window.
programa() {
  : > "$dir/saida.txt"
  $ligado env -u QT_QPA_PLATFORM "$dir/Vorlap" 2>"$dir/saida.txt" & pid=$!
  principal=$(janela '^Vorlane KEV 2023$' 240) || { cat "$dir/saida.txt"; falha "no main window on $DISPLAY"; }
  janela '^Dica - ' 60 >/dev/null || falha "no tip of the day"
}
# Fails by its name when the alert of an abnormal end is up: it holds the opening that raised
# it, and the program from rest.
semAlerta() {
  janela '^Alerta$' 1 >/dev/null && falha "the opening found the last session ended abnormally"
}
# Opens the evaluation made before, the one the opening dialog offers; fails when the alert of
# an abnormal end comes up.
abreAvaliacao() {
  ateAbertura 2
  teclas Return
  some '^Abertura de avalia' 60 || falha "the opening dialog stayed open"
  sossega 120 '^Alerta$' || { semAlerta; falha "the opening did not end"; }
  passo "evaluation opened, no alert"
}
# The comment editor of the examiner's first phase, from the keyboard: the role's menu (the one
# after "Arquivo"), its first submenu, its second entry.
abreEditor() {
  for tentativa in 1 2 3; do
    sossega 120 '^Alerta$' || break
    xdotool windowfocus --sync "$principal" 2>/dev/null
    teclas alt; sleep 0.5
    teclas Right; sleep 0.3
    teclas Return; sleep 0.5
    teclas Return; sleep 0.5
    teclas Down Return
    janela 'Comentários' 60 >/dev/null && { passo "comment editor open"; return 0; }
    teclas Escape Escape Escape
  done
  # One that came after its wait keeps the program from rest.
  janela 'Comentários' 1 >/dev/null && { passo "comment editor open"; return 0; }
  semAlerta
  falha "no comment editor"
}
# Waits for the program to end, within 120 seconds; its exit status in $status.
termina() {
  fim=$(( $(agora) + 120 ))
  while vivo; do
    antes $fim || falha "the program did not end"; sleep 0.25
  done
  wait $pid
  status=$?
  pid=
}
# No fatal report, in the program's log or (in a sanitized build) on its error output.
semRelato() {
  if [ -s "$log" ]; then
    echo "LogDeErros.txt:"; cat "$log"; falha "a fatal report after $1"
  fi
  if grep -q 'Sanitizer\|runtime error' "$dir/saida.txt"; then
    grep -m 12 'ERROR\|#[0-9] \|runtime error' "$dir/saida.txt"
    falha "the program failed after $1"
  fi
}

# 1. The display goes away.
servidor
programa
criaAvaliacao
abreEditor
kill $xpid; wait $xpid 2>/dev/null; xpid=
termina
passo "display lost: exit status $status"
[ "$status" -lt 128 ] || falha "the program died of signal $(( status - 128 ))"
semRelato "the display was lost"

# 2. The session ends with SIGTERM.
servidor
programa
abreAvaliacao
abreEditor
kill -TERM $pid
termina
passo "SIGTERM: exit status $status"
[ "$status" -eq 0 ] || falha "status $status after SIGTERM"
semRelato "SIGTERM"

# 3. The next start finds the evaluation closed, and "Sair" ends the program.
programa
abreAvaliacao
# "Sair" asks for the log-out of the open evaluation; its field holds the keyboard.
d=$(abre 0 '^Log out$') || { semAlerta; falha "no 'Log out' after 'Sair'"; }
temTeclado "$d" || falha "'Log out' does not hold the keyboard"
teclas shift+Tab shift+Tab space
termina
[ "$status" -eq 0 ] || falha "status $status after 'Sair'"
semRelato "Sair"
echo ok
