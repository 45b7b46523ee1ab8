#!/usr/bin/env bash
# The desktop reader as a person meets it: a fresh home, default settings, no variable of Zelora's but the
# recording of the speech, programs started from another folder, a private X server and session bus.
#   1. `scripts/run --tov` starts the reader alone; a Qt program's focus moves are shown and heard; the speech
#      runtime's own programs find the synthesis engine.
#   2. In that program's field, typed keys arrive; Ctrl+F12 turns reading mode on, and then nothing typed
#      reaches the field until Ctrl+F12 turns it off, which is heard whole; the letter typed and the character
#      and word the caret comes to, keys pressed right after each other, are said; a reader ended with SIGKILL
#      leaves no grab behind.
#   3. The reader started from the application menu's entry, in a session without a runtime folder, reads a
#      program that was running before it; a browser that did not start it closes and the reader stays, and
#      neither wrote outside the home for the missing folder; ZEL_STOP_SPEAKING and the Ctrl key silence it;
#      the tray icon's menu ends it.
#   4. The browser started as scripts/run starts it starts the reader, and the reader ends with it.
#   5. In a GTK editor under a window manager: reading mode moves on from the start of the text to the objects
#      before it; a dialog is read with its title, a new window and the one Alt+Tab comes back to with their
#      focused field. Ctrl+Alt+X typed in the Qt program ends the reader.
#   6. GTK texts: Down and Up say the line they reach, in every document of a window; characters beyond the
#      western code page are said, and the caret is read right after them; Ctrl+Right says the word it moved
#      over; a long read-only text is said when it takes the focus, and a 1 MB one is read line by line as it
#      changes; the bridge of an application in the background does nothing for the keys typed elsewhere.
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
tests=$top/build/tests
prog=$top/build/zelora

if [ "${1:-}" != "--inside" ]; then
  for tool in xvfb-run dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "desktop reader: $tool is not installed"; exit 77; }
  done
  . tests/smoke/FreshHome.sh
  mkdir -p "$tmp/elsewhere"
  status=0
  xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" --inside "$tmp" &
  runner=$!
  wait "$runner" || status=$?
  runner=""
  exit "$status"
fi

tmp=$2
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for pid in $(ps -u "$(id -u)" -o pid=); do
    [ "$(readlink -f /proc/"$pid"/exe 2>/dev/null)" = "$(readlink -f "$prog/zelatspi")" ] || continue
    # Only the bridges of this run's session: theirs is this bus.
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
}
trap cleanup EXIT
fail() {
  echo "desktop reader: $*"
  echo "--- the reader's text box:"; "$tests/tovtext" || true; echo
  for f in "$tmp"/*.txt; do [ -f "$f" ] && { echo "--- $f:"; cat "$f"; }; done
  exit 1
}
# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 5))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}
box_holds() { "$tests/tovtext" 2>/dev/null | grep -qF "$1"; }
reader_runs() { "$tests/tovtext" >/dev/null 2>&1; }
reader_gone() { ! reader_runs; }
. "$top/tests/smoke/Recordings.sh"
wav_of() { recording_of "$1" "$tmp"; }
heard() { [ "$(loud_samples "$1")" -ge "$2" ]; }
field_is() { [ "$(tail -n 1 "$tmp/field.txt" 2>/dev/null)" = "text: $1" ]; }
# The speech's transcript (beside the recording): its length in lines, and whether a text was said after line $1,
# the voice's commands before it left aside.
said_lines() { wc -l <"$tmp/speech.txt" 2>/dev/null || echo 0; }
said_since() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//; s/ +$//' |
    grep -qxF "$2"
}
# Whether a text after line $1 was heard to its end.
heard_since() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -nE 's/^heard: (`[a-z]+[0-9]*)*//p' | sed -E 's/ +$//' |
    grep -qxF "$2"
}
# Whether a text heard to its end after line $1 holds $2; whether anything was said after line $1.
heard_within() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -nE 's/^heard: (`[a-z]+[0-9]*)*//p' | grep -qF "$2"
}
said_more() { [ "$(said_lines)" -gt "$1" ]; }
size_of() { stat -c %s "$1"; }

# 1. The reader alone, as `scripts/run --tov` starts it from another folder, reads a Qt program at once.
(cd "$tmp/elsewhere" && exec "$top/scripts/run" --tov) >"$tmp/run.txt" 2>&1 &
reader=$!
pids+=("$reader")
wait_for 300 reader_runs || fail "scripts/run --tov did not start the reader"
# The speech runtime's own programs, in tts/, find the engine the set-up registered.
(cd "$tmp/elsewhere" && exec "$prog/tts/tsisay" hello) >"$tmp/say.txt" 2>&1 || fail "tsisay could not speak"
grep -q '^plug-in vandesk31' "$tmp/say.txt" || fail "tsisay did not find the engine's voice"
# Speaking into the recording loads no sound-device library: it is loaded for a sound device only.
(cd "$tmp/elsewhere" && LD_DEBUG=files exec "$prog/tts/tsisay" hello) >"$tmp/say-libs.txt" 2>&1 ||
  fail "tsisay could not speak"
! grep -q 'file=libasound' "$tmp/say-libs.txt" || fail "tsisay loaded the sound-device library to speak into a file"
"$tests/plainqt" >/dev/null 2>&1 &
plain=$!
pids+=("$plain")
wait_for 30 box_holds "Send" || fail "the Qt program's focus moves were not read"
wav=$(wav_of "$reader") || fail "the reader records no speech"
wait_for 20 heard "$wav" 8000 || fail "the Qt program's focus moves were not heard"
kill "$plain"
wait "$plain" 2>/dev/null || true

# 2. Typed keys reach the Qt program's field, reading mode keeps them from it, SIGKILL leaves no grab.
"$tests/plainqt" --still >"$tmp/field.txt" 2>&1 &
still=$!
pids+=("$still")
wait_for 30 box_holds "Plain Qt field" || fail "the window of the second Qt program was not read"
"$tests/xkeys" focus "Plain Qt field" || fail "the second Qt program has no window"
"$tests/xkeys" type a
wait_for 10 field_is "a" || fail "a typed key did not reach the Qt field"
"$tests/xkeys" type ctrl+F12
wait_for 10 box_holds "reading mode on" || fail "Ctrl+F12 did not turn reading mode on"
keyboard_taken() { ! "$tests/xkeys" free keyboard; }
wait_for 5 keyboard_taken || fail "reading mode did not take the keyboard"
"$tests/xkeys" type z z Right
heard_from=$(said_lines)
"$tests/xkeys" type ctrl+F12
wait_for 10 "$tests/xkeys" free keyboard || fail "the keyboard stayed taken after reading mode was turned off"
# Said whole: the focus the keyboard's release gives back where it was is no new focus to read.
wait_for 10 heard_since "$heard_from" "reading mode off" || fail "'reading mode off' was not heard whole"
heard_from=$(said_lines)
"$tests/xkeys" type b
wait_for 10 field_is "ab" || fail "keys typed in reading mode reached the Qt field, or later ones did not"
# In the field of a program started after the reader: the letter typed, then what the caret comes to.
for row in "|b" "Left|b" "ctrl+Left|ab" "End|ab"; do
  key=${row%%|*} text=${row#*|}
  if [ -n "$key" ]; then heard_from=$(said_lines); "$tests/xkeys" type "$key"; fi
  wait_for 10 said_since "$heard_from" "$text" || fail "'${key:-b typed}' in the Qt field did not say '$text'"
done
kill -9 "$reader"
wait "$reader" 2>/dev/null || true
"$tests/xkeys" free >"$tmp/grabs.txt" || fail "the killed reader left a grab behind"
"$tests/xkeys" type c
wait_for 10 field_is "abc" || fail "keys do not reach the Qt field after the reader died"

# 3. From the application menu's entry: the program already running is read from its first focused edit; a
# browser that did not start the reader leaves it running; ZEL_STOP_SPEAKING silences it; the tray icon's
# menu ends it.
kill "$still"
wait "$still" 2>/dev/null || true
# A desktop session without a screen reader (the killed reader could not say so any more), and a program that
# starts in it with its focus moved off its field.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled "<false>" >/dev/null ||
  fail "the session's screen reader flag could not be cleared"
"$tests/plainqt" --still >"$tmp/field.txt" 2>&1 &
still=$!
pids+=("$still")
wait_for 30 "$tests/xkeys" focus "Plain Qt field" || fail "the third Qt program has no window"
"$tests/xkeys" type Tab
entry=$(sed -n 's/^Exec=//p' "$XDG_DATA_HOME/applications/zelora-tov.desktop")
[ "$entry" = "$prog/tov/tov" ] || fail "the menu entry starts '$entry'"
# A session without a runtime folder (a login through su, say): the programs make a private one in the home.
(cd "$tmp/elsewhere" && exec env -u XDG_RUNTIME_DIR "$entry") >"$tmp/menu.txt" 2>&1 &
reader=$!
pids+=("$reader")
wait_for 30 reader_runs || fail "the reader did not start from its menu entry"
sleep 3
"$tests/xkeys" type shift+Tab
wait_for 30 box_holds "Name edit" || fail "the first focused edit of a program running before the reader was not read"
"$tests/xkeys" type d
wait_for 10 field_is "d" || fail "a typed key did not reach the Qt field"
(cd "$tmp/elsewhere" && exec env -u XDG_RUNTIME_DIR "$prog/zel") >"$tmp/zel.txt" 2>&1 &
zel=$!
pids+=("$zel")
sleep 8
kill -TERM "$zel"
wait "$zel" 2>/dev/null || true
[ "$(stat -c %a "$XDG_CACHE_HOME/zelora/runtime" 2>/dev/null)" = 700 ] ||
  fail "the programs made no private runtime folder in the home"
! grep -h XDG_RUNTIME_DIR "$tmp/menu.txt" "$tmp/zel.txt" || fail "a program warned of the missing runtime folder"
sleep 2
reader_runs || fail "the reader started from the menu ended with a browser it did not start"
wav=$(wav_of "$reader") || fail "the reader records no speech"
"$tests/xkeys" focus "Plain Qt field" || fail "the Qt program's window is gone"
# The button's long text is read; Ctrl+F3 says it again: once whole, then stopped by ZEL_STOP_SPEAKING and by
# the Ctrl key alone.
"$tests/xkeys" type Tab
wait_for 10 box_holds "first post" || fail "the button was not read"
grows() { [ "$(size_of "$wav")" -gt "$1" ]; }
settled_size() {
  local last=-1 now
  now=$(size_of "$wav")
  while [ "$now" -ne "$last" ]; do last=$now; sleep 0.7; now=$(size_of "$wav"); done
  echo "$now"
}
start=$(settled_size)
"$tests/xkeys" type ctrl+F3
wait_for 10 grows "$start" || fail "Ctrl+F3 said nothing"
whole=$(( $(settled_size) - start ))
for stop in "tovpost ZEL_STOP_SPEAKING" "xkeys type Control_L"; do
  start=$(settled_size)
  "$tests/xkeys" type ctrl+F3
  wait_for 10 grows "$start" || fail "Ctrl+F3 said nothing again"
  "$tests"/$stop || fail "$stop failed"
  cut=$(( $(settled_size) - start ))
  [ $((cut * 2)) -lt "$whole" ] || fail "the reader went on speaking after $stop ($cut of $whole bytes)"
done
"$tests/tovpost" tray 517 || fail "the tray icon's notification could not be posted"
sleep 1
"$tests/xkeys" type x
wait_for 20 reader_gone || fail "the tray icon's menu did not end the reader"
wait "$reader" || fail "the reader ended by its tray menu failed"

# 4. The browser, as scripts/run starts it, starts the reader; the reader ends when the browser closes.
(cd "$tmp/elsewhere" && exec "$prog/zel") >"$tmp/zel2.txt" 2>&1 &
zel=$!
pids+=("$zel")
wait_for 60 reader_runs || fail "the browser did not start the reader"
sleep 3
"$tests/xkeys" focus "Plain Qt field" || fail "the Qt program's window is gone"
"$tests/xkeys" type Tab
reads_a_control() { box_holds "Name edit" || box_holds "first post"; }
wait_for 30 reads_a_control || fail "the reader the browser started does not read the Qt program"
kill -TERM "$zel"
wait "$zel" || fail "the browser did not end in order"
wait_for 20 reader_gone || fail "the reader the browser started did not end with it"

# 5. Ctrl+Alt+X, typed while a Qt program has the focus, ends the reader. Before it, under a window manager, a GTK
# editor tells its focus again when reading mode takes and gives back the keyboard: the focus has not moved, and
# "reading mode on" and "reading mode off" are heard whole, each once, with nothing after them.
kill "$still" 2>/dev/null || true
command -v openbox >/dev/null || fail "openbox is not installed (scripts/deps installs it)"
command -v mousepad >/dev/null || fail "mousepad is not installed (scripts/deps installs it)"
openbox >"$tmp/openbox.txt" 2>&1 &
wm=$!
pids+=("$wm")
(cd "$tmp/elsewhere" && exec "$top/scripts/run" --tov) >"$tmp/run2.txt" 2>&1 &
reader=$!
pids+=("$reader")
wait_for 60 reader_runs || fail "scripts/run --tov did not start the reader again"
"$tests/plainqt" --still >"$tmp/field.txt" 2>&1 &
still=$!
pids+=("$still")
wait_for 30 box_holds "Plain Qt field" || fail "the window of the last Qt program was not read"
mousepad >"$tmp/mousepad.txt" 2>&1 &
editor=$!
pids+=("$editor")
wait_for 30 box_holds "Untitled 1 - Mousepad" || fail "the GTK editor's window was not read"
wav=$(wav_of "$reader") || fail "the reader records no speech"
for row in "ctrl+F12|reading mode on" "ctrl+F12|reading mode off"; do
  settled_size >/dev/null
  heard_from=$(said_lines)
  "$tests/xkeys" type "${row%%|*}"
  wait_for 10 heard_since "$heard_from" "${row#*|}" || fail "'${row#*|}' was not heard whole in the GTK editor"
  sleep 2
  tail -n 1 "$tmp/speech.txt" | grep -q "^heard: .*${row#*|} *\$" ||
    fail "the GTK editor's focus was read again after '${row#*|}'"
done
# Reading mode in the editor's text starts at its first character: Left and Ctrl+Left go on to the object before it
# in the window, and say its last character and word, not the top of the window.
"$tests/xkeys" type ctrl+F12
wait_for 10 box_holds "reading mode on" || fail "Ctrl+F12 did not turn reading mode on in the GTK editor"
for key in Left ctrl+Left; do
  settled_size >/dev/null
  heard_from=$(said_lines)
  "$tests/xkeys" type "$key"
  wait_for 10 said_more "$heard_from" || fail "'$key' in reading mode said nothing in the GTK editor"
  ! said_since "$heard_from" "top" || fail "'$key' in reading mode said 'top' at the start of the GTK editor's text"
done
"$tests/xkeys" type ctrl+F12
wait_for 10 "$tests/xkeys" free keyboard || fail "reading mode stayed on in the GTK editor"
# A dialog that opens is read with its title; a new window, and the window Alt+Tab comes back to, with the field
# that has the focus, at once although the program told of the thousands of objects of the new window.
# (Openbox ends its Alt+Tab when it sees Alt go up on its own.)
for row in "ctrl+o|Open File" "Escape|Untitled 1 - Mousepad edit blank" "ctrl+shift+n|Untitled 2 - Mousepad edit blank" \
  "alt+Tab Alt_L|Untitled 1 - Mousepad edit blank"; do
  heard_from=$(said_lines)
  "$tests/xkeys" type ${row%%|*}
  wait_for 10 heard_within "$heard_from" "${row#*|}" || fail "'${row%%|*}' in the GTK editor did not say '${row#*|}'"
done
kill "$editor"
wait "$editor" 2>/dev/null || true
"$tests/xkeys" focus "Plain Qt field" || fail "the last Qt program has no window"
wait_for 20 box_holds "Plain Qt field" || fail "the last Qt program was not read again"
"$tests/xkeys" type ctrl+alt+x
wait_for 20 reader_gone || fail "Ctrl+Alt+X in the Qt program did not end the reader"
wait "$reader" || fail "the reader ended by Ctrl+Alt+X failed"
kill "$still" 2>/dev/null || true

# 6. GTK texts, openbox still running. Each key is followed by what it must say.
said_within() {  # whether a text said after line $1, whole or cut short, holds $2
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | grep -qF "$2"
}
keys_say() {  # KEY|TEXT rows: each key, then the text it says
  local row
  for row in "$@"; do
    heard_from=$(said_lines)
    "$tests/xkeys" type ${row%%|*}
    wait_for 10 said_since "$heard_from" "${row#*|}" || fail "'${row%%|*}' in $where did not say '${row#*|}'"
  done
}
bridge_of() {  # the bridge that reads process $1
  local p
  for p in /proc/[0-9]*; do
    [ "$( (tr '\0' ' ' <"$p/cmdline") 2>/dev/null)" = "$prog/zelatspi --pid $1 " ] && { basename "$p"; return 0; }
  done
  return 1
}
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
(cd "$tmp/elsewhere" && exec "$top/scripts/run" --tov) >"$tmp/run3.txt" 2>&1 &
reader=$!
pids+=("$reader")
wait_for 60 reader_runs || fail "scripts/run --tov did not start the reader for the GTK texts"
printf 'first line\nsecond line\na\360\237\230\200b\342\202\254c\346\227\245\346\234\254\nthe cat sat\n' >"$tmp/lines.txt"
zenity --text-info --filename="$tmp/lines.txt" --title=Lines >/dev/null 2>&1 &
info=$!
pids+=("$info")
wait_for 30 box_holds "edit first line" || fail "zenity's text was not read"
where="zenity's text"
sleep 1
keys_say "ctrl+Home|first line" "Down|second line" "Down|a😀b€c日本" "Right|😀" "Right|b" "Right|euro" "Right|c" \
  "Right|日" "Right|本" "Left|日" "Down|the cat sat" "Home|the" "ctrl+Right|the" "ctrl+Right|cat" "Up|a😀b€c日本"
# Two documents in one window: the lines of each are read where the caret goes.
printf 'one of the first\ntwo of the first\nthree of the first\n' >"$tmp/first.txt"
printf 'one of the second\ntwo of the second\nthree of the second\n' >"$tmp/second.txt"
mousepad "$tmp/first.txt" "$tmp/second.txt" >"$tmp/mousepad2.txt" 2>&1 &
editor=$!
pids+=("$editor")
wait_for 30 box_holds "edit one of the second" || fail "the GTK editor with two documents was not read"
where="the second document"
sleep 1
keys_say "ctrl+Home|one of the second" "Down|two of the second" "Down|three of the second" "Up|two of the second"
heard_from=$(said_lines)
"$tests/xkeys" type ctrl+Page_Up
wait_for 10 said_within "$heard_from" "edit one of the first" || fail "the first document was not read when it came back"
where="the first document"
keys_say "Down|two of the first" "Up|one of the first"
# The application in the background (zenity) has a bridge that does nothing while keys are typed into the editor.
back=$(bridge_of "$info") || fail "zenity has no bridge"
before=$(wakeups "$back")
for _ in $(seq 1 15); do "$tests/xkeys" type x Left Right BackSpace; done
after=$(wakeups "$back")
[ $((after - before)) -lt 60 ] || fail "the bridge of the application in the background woke $((after - before)) times for 60 keys"
kill "$editor" "$info"
wait "$editor" "$info" 2>/dev/null || true
# A long read-only text is said from its start when it takes the focus; a 1 MB document is read line by line as
# it changes.
{ echo "Top line of the long text"; for i in $(seq 1 1600); do echo "Line $i of the long text, which goes on and on and on."; done; } >"$tmp/long.txt"
zenity --text-info --filename="$tmp/long.txt" --title=Long >/dev/null 2>&1 &
info=$!
pids+=("$info")
wait_for 30 box_holds "Top line of the long text" || fail "the long text was not read"
sleep 3
heard_from=$(said_lines)
"$tests/xkeys" type Control_L
wait_for 10 said_within "$heard_from" "edit Top line of the long text" ||
  fail "the long text was not said when it took the focus"
kill "$info"
wait "$info" 2>/dev/null || true
for i in $(seq 1 16384); do echo "Line $i of the million, which goes on a while to fill its 64 characters."; done >"$tmp/million.txt"
mousepad "$tmp/million.txt" >"$tmp/mousepad3.txt" 2>&1 &
editor=$!
pids+=("$editor")
wait_for 60 box_holds "edit Line 1 of the million" || fail "the GTK editor with a 1 MB document was not read"
where="the 1 MB document"
sleep 2
keys_say "Down|Line 2 of the million, which goes on a while to fill its 64 characters." "x|x" \
  "Down|Line 3 of the million, which goes on a while to fill its 64 characters." \
  "Up|xLine 2 of the million, which goes on a while to fill its 64 characters." \
  "ctrl+End|blank" "Up|Line 16384 of the million, which goes on a while to fill its 64 characters."
kill "$editor"
wait "$editor" 2>/dev/null || true
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop reader: read a Qt program from scripts/run --tov, the menu and the browser; kept reading mode's keys;" \
  "left no grab; ended by Ctrl+Alt+X; read GTK texts by line, character and word"
