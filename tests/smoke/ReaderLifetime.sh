#!/usr/bin/env bash
# The desktop reader's start and end as a person meets them, on a desktop whose window manager (openbox, with its
# own keys) runs in a private X server and session bus, in a fresh home:
#   1. Started by its menu entry's command on an account where the installation's set-up never ran, the reader
#      sets up its speech itself and says, once, which of its keys the desktop keeps.
#   2. With four applications read through their bridges, a window that names one of them in _NET_WM_PID does not
#      make the reader take the keyboard in reading mode, nor have its keys read as the application's; the
#      application's own window does.
#   3. Killed, the reader leaves no bridge behind; started again, it bridges each application once.
#   4. Asked to stop, it says that it ends and is gone within a second of saying so; ended by SIGTERM, it is gone
#      within a second; neither leaves a bridge.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

command -v openbox >/dev/null || fail "openbox is not installed (scripts/deps installs it)"
openbox >"$tmp/openbox.txt" 2>&1 &
pids+=($!)
# Openbox keeps Ctrl+Alt+Left and Ctrl+Alt+Right for itself (its desktop switch) once it has started.
sleep 2

# Whether process $2 has ended within $1 milliseconds (a zombie has ended).
ended_within() {
  local limit=$1 pid=$2 start
  start=$(date +%s%N)
  while [ -e "/proc/$pid" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$pid/stat" 2>/dev/null; do
    [ $((($(date +%s%N) - start) / 1000000)) -lt "$limit" ] || return 1
    sleep 0.02
  done
}
apps=()
# Each application has exactly one bridge.
bridged_once() {
  local app list
  list=$(session_bridges)
  for app in "${apps[@]}"; do [ "$(awk -v a="$app" '$2 == a' <<<"$list" | wc -l)" = 1 ] || return 1; done
}
no_bridge() { [ -z "$(session_bridges)" ]; }
keyboard_taken() { ! "$tests/xkeys" free keyboard; }

# 1. No set-up: the speech runtime is not in this account's registry. The keys openbox keeps are said, once.
start_reader
notice="The desktop uses these keys of Varnook for itself: Ctrl+Alt+Left, Ctrl+Alt+Right."
notice+=" Change them in the desktop's keyboard settings."
wait_for 30 said_since 0 "$notice" || fail "the keys the desktop keeps were not said at the first start"
box_holds "$notice" || fail "the keys the desktop keeps are not shown"
wav=$(wav_of "$reader") || fail "the reader records no speech"
wait_for 20 heard "$wav" 8000 || fail "nothing was heard at the first start"

# 2. Four applications, each with one bridge. Reading mode in the Qt field takes the keyboard; a window that names
# the field's process as its own does not.
for _ in 1 2 3; do
  "$tests/plainqt" >/dev/null 2>&1 &
  apps+=($!)
  pids+=($!)
done
"$tests/plainqt" --still >"$tmp/field.txt" 2>&1 &
still=$!
apps+=("$still")
pids+=("$still")
wait_for 60 bridged_once || fail "the four applications were not bridged once each: $(session_bridges | tr '\n' ';')"
[ "$(grep -cF "$notice" "$tmp/speech.txt")" = 1 ] || fail "the keys the desktop keeps were said more than once"
"$tests/xkeys" focus "Plain Qt field" || fail "the Qt field has no window"
wait_for 30 box_holds "Plain Qt field" || fail "the Qt field's window was not read"
"$tests/xkeys" type ctrl+F12
wait_for 10 box_holds "reading mode on" || fail "Ctrl+F12 did not turn reading mode on"
wait_for 5 keyboard_taken || fail "reading mode did not take the keyboard in the Qt field"
"$tests/xkeys" claim "$still" "Claimed field" &
claimer=$!
pids+=("$claimer")
wait_for 10 "$tests/xkeys" focus "Claimed field" || fail "the claiming window did not show"
wait_for 5 "$tests/xkeys" free keyboard ||
  fail "a window claiming the Qt program's process in _NET_WM_PID had the reader keep the keyboard"
sleep 1
"$tests/xkeys" free keyboard || fail "the reader took the keyboard while the claiming window had the focus"
# Nor do the keys typed in that window reach the Qt program's bridge as its own: reading mode's moves say nothing.
heard_from=$(said_lines)
"$tests/xkeys" type Down Down Up
sleep 2
! said_more "$heard_from" ||
  fail "keys typed in a window claiming the Qt program's process were read as the program's: $(tail -n +$((heard_from + 1)) "$tmp/speech.txt" | tr '\n' ';')"
"$tests/xkeys" focus "Plain Qt field"
wait_for 5 keyboard_taken || fail "reading mode did not take the keyboard again in the Qt field"
"$tests/xkeys" type ctrl+F12
wait_for 10 "$tests/xkeys" free keyboard || fail "reading mode did not end"
kill "$claimer"

# 3. A killed reader leaves no bridge; the next one bridges each application once.
kill -9 "$reader"
wait_for 5 no_bridge || fail "bridges live on after the reader was killed: $(session_bridges | tr '\n' ';')"
start_reader
wait_for 60 bridged_once ||
  fail "the restarted reader did not bridge each application once: $(session_bridges | tr '\n' ';')"
sleep 3
bridged_once || fail "an application was bridged twice after the restart: $(session_bridges | tr '\n' ';')"

# 4. "stop": the reader says that it ends, and is gone within a second of the stop's return.
heard_from=$(said_lines)
(cd "$tmp/elsewhere" && exec "$prog/tov/tov" stop) || fail "tov stop failed"
ended_within 1000 "$reader" || fail "the reader did not end within a second of being stopped"
heard_since "$heard_from" "Varnook ends." || fail "the reader did not say that it ends"
wait_for 2 no_bridge || fail "bridges live on after the reader stopped"
# SIGTERM, with the applications bridged again, ends it within a second.
start_reader
wait_for 60 bridged_once || fail "the reader started again did not bridge each application once"
kill -TERM "$reader"
ended_within 1000 "$reader" || fail "the reader did not end within a second of SIGTERM"
wait_for 2 no_bridge || fail "bridges live on after the reader ended on SIGTERM"
echo "desktop reader: started without the set-up, said the desktop's keys, refused a claimed window, ended in time" \
  "and bridged once after a kill"
