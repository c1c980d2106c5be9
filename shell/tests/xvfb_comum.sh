# What the whole-program tests under a virtual X server share, sourced by their session
# scripts: waiting for windows, the keyboard, the "Arquivo" menu and the examiner's first road.
# The session script sets $pid (the program), $inicio (its start, in seconds), $principal (the
# main window, once known) and $dir (the program folder).

# What a script starts ends with it, however it ends: the system kills a program started through
# $ligado as soon as the script that started it is gone (also when ctest's deadline kills the
# script), and SIGTERM, SIGINT or SIGHUP end the script through its EXIT trap, which ends them
# first.
ligado="setpriv --pdeathsig KILL"
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

falha() {
  echo "$(agora) s: $*"
  xwininfo -root -children | grep '"' | sed 's/^/  window: /'
  vivo && kill $pid 2>/dev/null
  exit 1
}
passo() { echo "$(agora) s: $*"; }
# The program still runs. One that ended stays a zombie until the shell reaps it, and once
# reaped its number may go to another process at once on a busy machine (numbers come round
# at 32768): the program is the process of that number started when it was first seen (its
# start time, field 22 of /proc/PID/stat), neither a zombie nor dead.
vivo() {
  [ -n "${pid:-}" ] || return 1
  local estado
  estado=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || return 1
  set -- $estado
  [ $# -ge 20 ] || return 1
  if [ "${pidVisto:-}" != "$pid" ]; then
    pidVisto=$pid
    pidDesde=${20}
  fi
  [ "${20}" = "$pidDesde" ] && [ "$1" != Z ] && [ "$1" != X ]
}
# Seconds since the start, and whether a deadline in seconds from then has not passed.
agora() { echo $(( $(date +%s) - inicio )); }
antes() { [ "$(agora)" -lt "$1" ]; }
# The visible window whose name matches (an xdotool pattern), within the seconds given (looked
# for at least once, however short the wait); its id on the standard output.
janela() {
  fim=$(( $(agora) + $2 ))
  while :; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    vivo && antes $fim || return 1
    sleep 0.25
  done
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
# The program's visible windows besides the main window, the tip of the day and a tooltip (which
# the pointer's place may raise): a wait box, a dialog or a menu; one id a line.
outras() {
  for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
    [ "$w" = "$principal" ] && continue
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in 'Dica '*) continue ;; esac
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && continue
    echo "$w"
  done
}
# The program at rest, within the seconds given: for 3 seconds in a row (12 looks, each a quarter
# of a second apart) it shows nothing but its main window and the tip of the day. Keys sent
# while it still works (an opening behind its wait box, a dialog on its way) reach those windows
# or are lost, instead of opening the menu. A window whose name matches the pattern given second
# ends the wait at once, unanswered.
sossega() {
  fim=$(( $(agora) + $1 ))
  quieto=0
  while antes $fim; do
    vivo || return 1
    [ -n "${2:-}" ] && [ -n "$(xdotool search --onlyvisible --name "$2" 2>/dev/null)" ] && return 1
    if [ -z "$(outras)" ]; then
      quieto=$(( quieto + 1 ))
      [ $quieto -ge 12 ] && return 0
    else
      quieto=0
    fi
    sleep 0.25
  done
  return 1
}
# Keys to whatever window holds the keyboard, as a user types them.
teclas() { xdotool key --delay 150 "$@"; }
digita() { xdotool type --delay 120 "$1"; }
# A menu entry of "Arquivo" from the keyboard: Alt, the first menu, the entry's position (0 the
# last one, "Sair", up from the first).
arquivo() {
  xdotool windowfocus --sync "$principal" 2>/dev/null
  teclas alt; sleep 0.5
  teclas Return; sleep 0.5
  [ "$1" -eq 0 ] && teclas Up
  i=1
  while [ $i -lt "$1" ]; do teclas Down; i=$(( i + 1 )); done
  teclas Return
}
# The dialog of that name that the menu entry opens, the program at rest first: the entry again
# when a busy machine lost its keys.
abre() {
  for tentativa in 1 2 3; do
    sossega 120 || break
    arquivo "$1"
    d=$(janela "$2" 60) && { echo "$d"; return 0; }
    teclas Escape Escape
  done
  # One that came after its wait keeps the program from rest.
  janela "$2" 1
}
# The dialog that must hold the keyboard: the window with the input focus, within 30 seconds.
temTeclado() {
  fim=$(( $(agora) + 30 ))
  while antes $fim; do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.25
  done
  return 1
}

# Logs in as examiner 7 through the entry of "Arquivo" at that position ("Novo" 1, "Abrir" 2), up
# to the opening dialog, which must hold the keyboard.
ateAbertura() {
  d=$(abre "$1" '^Log in$') || falha "no 'Log in' after the entry $1 of 'Arquivo'"
  temTeclado "$d" || falha "'Log in' does not hold the keyboard"
  digita 7; teclas Tab space
  d=$(janela '^Abertura de avalia' 60) || falha "no opening dialog"
  temTeclado "$d" || falha "the opening dialog does not hold the keyboard"
}
# Logs in as examiner 7 and creates the evaluation "123" of "Empresa Teste"; answers once it is
# open (its folder $dir/Dados-123-001 holds its tables).
criaAvaliacao() {
  # Log in and create an evaluation. A push button answers the space bar once the focus is on it:
  # "Ok" is the second-last control of each dialog, two steps back from its first field.
  ateAbertura 1
  passo "opening dialog"
  # The identifier's field holds the focus; the type and the role keep their first choices.
  digita 123; teclas Tab
  digita "Empresa Teste"; teclas shift+Tab shift+Tab shift+Tab shift+Tab space
  d=$(janela '^Cadastramento do ' 60) || falha "no creator's record"
  temTeclado "$d" || falha "the creator's record does not hold the keyboard"
  digita ABC; teclas shift+Tab shift+Tab space
  some '^Cadastramento do ' 60 || falha "the creator's record stayed open"
  dados="$dir/Dados-123-001"
  fim=$(( $(agora) + 60 ))
  until ls "$dados" 2>/dev/null | grep -qi '^comrex\.dbf$'; do
    antes $fim || falha "the new evaluation was not opened"; sleep 0.25
  done
  # Its tables are made; the opening goes on behind its wait box.
  sossega 120 || falha "the new evaluation's opening did not end"
  passo "evaluation created and open"
}
