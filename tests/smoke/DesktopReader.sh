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
#      focused field.
#   6. The controls of GTK and Qt programs: a dialog's title once with its field named by its label, and back
#      from it the field alone with the window's title; a spin button's arrows, each new number said once; a
#      form's fields with their own labels; a question box from its top down to its focused button; a list's rows
#      with their columns; a tree's rows with their levels, and their expanding; a file chooser's files and places;
#      reading mode ended as its box closes; combo boxes with their values and changes; a Qt program's file dialog
#      and question box. Ctrl+Alt+X typed in a Qt program ends the reader.
#   7. GTK texts: a text window's title once, then its text; Down and Up say the line they reach, in every
#      document of a window; a move to the start that the program did not tell says the line it comes to, and
#      the next move its own; characters beyond the western code page are said, and the caret is read right
#      after them; Ctrl+Right says the word it moved over; a long read-only text is said when it takes the
#      focus, and a 1 MB one is read line by line as it changes, while the bridge of an application behind it
#      does not wake for the keys.
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"
field_is() { [ "$(tail -n 1 "$tmp/field.txt" 2>/dev/null)" = "text: $1" ]; }
# The same with the text's blanks and line breaks as single blanks: whether a text heard to its end after line $1
# holds $2; whether any text said after line $1 holds $2.
heard_words() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -nE 's/^heard: (`[a-z]+[0-9]*)*//p' | tr -s ' ' |
    grep -qF "$2"
}
said_words() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//' |
    tr -s ' ' | grep -qF "$2"
}
# Whether a number was heard to its end after line $1: the voice's commands before it are those of a text that
# begins with a letter (they end in digits too).
heard_number() {
  local commands
  commands=$(sed -nE 's/^heard: ((`[a-z]+[0-9]+)+)[A-Za-z].*/\1/p' "$tmp/speech.txt" | tail -n 1)
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | grep '^heard: ' | cut -c$((8 + ${#commands}))- |
    sed -E 's/ +$//' | grep -qxF "$2"
}
# Types the keys $1 and waits for a text holding $2 to be heard (heard_words), or fails saying $3.
says() {
  local from
  from=$(said_lines)
  "$tests/xkeys" type $1
  wait_for 10 heard_words "$from" "$2" || fail "$3"
}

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

# 6. The editor's Go To dialog: its title once, with its field named by its label; the field's arrows say each new
# number once, however the program's events of the change come apart; back in the editor, its text field with the
# window's title, the window itself not read alone.
"$tests/xkeys" type a Return b Return c
heard_from=$(said_lines)
says ctrl+l "Go To Line number: edit 3" "the Go To dialog was not read with its title and its field's label"
! said_words "$heard_from" "Go To Go To" || fail "the Go To dialog's title was said more than once"
! said_words "$heard_from" "System" || fail "the Go To dialog was read with a word of its own"
for row in Down\|2 Up\|3 Down\|2 Up\|3 Down\|2 Up\|3 Down\|2 Up\|3 Down\|2 Up\|3; do
  heard_from=$(said_lines)
  "$tests/xkeys" type "${row%%|*}"
  wait_for 10 heard_number "$heard_from" "${row#*|}" ||
    fail "${row%%|*} in the Go To dialog's spin button did not say its new number"
  sleep 0.3
  [ "$(said_lines)" -eq $((heard_from + 1)) ] ||
    fail "${row%%|*} in the Go To dialog's spin button said more than its number once"
done
heard_from=$(said_lines)
says Escape "Untitled 1 - Mousepad edit" "back from the Go To dialog the editor's field was not read"
! said_since "$heard_from" "*Untitled 1 - Mousepad" || fail "back from the Go To dialog the editor's window was read"
kill "$editor"
wait "$editor" 2>/dev/null || true
# A form's fields are read with their own labels (GTK lists a form's rows from the last), a password's too.
for tool in zenity featherpad; do command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"; done
heard_from=$(said_lines)
zenity --forms --add-entry=Alpha --add-entry=Beta --add-password=Secret >/dev/null 2>&1 &
forms=$!
pids+=("$forms")
wait_for 30 heard_words "$heard_from" "Alpha edit blank" || fail "the first field of a form was not read with its label"
! said_words "$heard_from" "Beta" || fail "the first field of a form was read with the label of the field below it"
heard_from=$(said_lines)
says Tab "Beta edit blank" "the second field of a form was not read with its label"
! said_words "$heard_from" "Secret" || fail "the second field of a form was read with the label of the field below it"
"$tests/xkeys" type Escape
wait "$forms" 2>/dev/null || true
# A question box is read from its top down to its focused button.
heard_from=$(said_lines)
zenity --question --text="Really quit now?" >/dev/null 2>&1 &
question=$!
pids+=("$question")
wait_for 30 heard_words "$heard_from" "Question Really quit now? No push button Yes push button" ||
  fail "a question box was not read down to its focused button"
"$tests/xkeys" type Escape
wait "$question" 2>/dev/null || true
# A list is named as the focus comes in; a move in it says the row it comes to, with its columns.
heard_from=$(said_lines)
zenity --list --column=Name --column=Size alpha 1 beta 2 gamma 3 >/dev/null 2>&1 &
list=$!
pids+=("$list")
wait_for 30 heard_words "$heard_from" "Select items from the list below. list" ||
  fail "a list was not read when it took the focus"
says End "gamma, Size: 3 selected" "End in a list did not read the row it came to with its columns"
says Up "beta, Size: 2 selected" "Up in a list did not read the row it came to with its columns"
"$tests/xkeys" type Escape
wait "$list" 2>/dev/null || true
# A tree's rows are read with their levels and whether they are expanded, and a row as it collapses and expands.
command -v gtk3-demo >/dev/null || fail "gtk3-demo is not installed (scripts/deps installs it)"
heard_from=$(said_lines)
gtk3-demo --run=tree_store >/dev/null 2>&1 &
tree=$!
pids+=("$tree")
wait_for 30 "$tests/xkeys" focus "Tree Store" || fail "the tree's window did not open"
wait_for 30 heard_words "$heard_from" "Tree Store" || fail "the tree's window was not read"
says Down "January level 1 expanded" "Down in a tree did not read the row it came to with its level and state"
says Down "New Years Day level 2" "Down in a tree did not read the row below a row with its level"
says Up "January level 1 expanded" "Up in a tree did not read the row it came to"
says shift+Left "January level 1 collapsed" "a tree's row collapsed was not said"
says shift+Right "January level 1 expanded" "a tree's row expanded was not said"
kill "$tree"
wait "$tree" 2>/dev/null || true
# A file chooser: its files with their columns (a name shown beside an icon too), and its places by the labels
# their rows show.
mkdir -p "$tmp/files"
printf 'hi\n' >"$tmp/files/alpha.txt"
printf 'hello\n' >"$tmp/files/beta.txt"
heard_from=$(said_lines)
zenity --file-selection --filename="$tmp/files/" >/dev/null 2>&1 &
chooser=$!
pids+=("$chooser")
wait_for 30 heard_words "$heard_from" "Files list alpha.txt selected" ||
  fail "a file chooser's list was not read with its selected file"
says Down "beta.txt, Size: 6 bytes" "Down in a file chooser's list did not read the file it came to with its columns"
says "Tab Tab Tab" "Recent Recent files" "a file chooser's place was not read by its name"
"$tests/xkeys" type Escape
wait "$chooser" 2>/dev/null || true
# Reading mode on in a box that closes over another application: the reader says that reading mode ends and
# leaves the keyboard to the application that comes in front, rather than keep every key from the person until
# reading mode times out.
zenity --info --title=Under --text="Under the box" >/dev/null 2>&1 &
under=$!
pids+=("$under")
wait_for 30 box_holds "Under the box" || fail "the window under the box to close was not read"
heard_from=$(said_lines)
zenity --entry --title=Closing --text=Name >/dev/null 2>&1 &
closing=$!
pids+=("$closing")
wait_for 30 heard_words "$heard_from" "Closing Name edit blank" || fail "the box to close was not read"
"$tests/xkeys" type ctrl+F12
wait_for 10 keyboard_taken || fail "reading mode did not take the keyboard in the box to close"
heard_from=$(said_lines)
kill "$closing"
wait "$closing" 2>/dev/null || true
wait_for 5 "$tests/xkeys" free keyboard || fail "the keyboard stayed taken after the box in reading mode closed"
wait_for 10 said_since "$heard_from" "reading mode off" || fail "the end of reading mode was not said as its box closed"
kill "$under"
wait "$under" 2>/dev/null || true
# A combo box is read with its label and its value, and its value as it changes.
heard_from=$(said_lines)
zenity --forms --add-entry=Name --add-combo=Colour --combo-values="Red|Green|Blue" >/dev/null 2>&1 &
combo=$!
pids+=("$combo")
# (The form's own reading: the Qt field, which the focus comes back to from the list, is a "Name edit" too.)
wait_for 30 heard_words "$heard_from" "dialog Name edit blank" || fail "the form with a combo box was not read"
says Tab "Colour combo box blank" "a GTK combo box was not read with its label and its value"
says Down "Red" "Down on a GTK combo box did not say its new value"
"$tests/xkeys" type Escape
wait "$combo" 2>/dev/null || true
# A Qt program's file dialog is read with its title and its focused field; back, the editor's field.
heard_from=$(said_lines)
featherpad >/dev/null 2>&1 &
qtEditor=$!
pids+=("$qtEditor")
wait_for 30 heard_words "$heard_from" "Untitled edit blank" || fail "the Qt editor was not read"
says ctrl+o "Open file... File name: edit blank" "the Qt editor's file dialog was not read"
says Escape "Untitled edit blank" "back from the Qt editor's file dialog its field was not read"
kill "$qtEditor"
wait "$qtEditor" 2>/dev/null || true
# A Qt form: a combo box named by its label, not by its value, and its changes; a spin box read as the field it
# is, and its arrows; a question box opened from a button.
heard_from=$(said_lines)
"$tests/qtform" >"$tmp/form.txt" 2>&1 &
form=$!
pids+=("$form")
wait_for 30 heard_words "$heard_from" "Qt form Colour combo box Green" ||
  fail "a Qt combo box was not read with its label and its value"
heard_from=$(said_lines)
"$tests/xkeys" type Down
wait_for 10 heard_since "$heard_from" Blue || fail "Down on a Qt combo box did not say its new value"
grep -qx "colour: Blue" "$tmp/form.txt" || fail "Down did not reach the Qt combo box"
says Tab "Count edit 50" "a Qt spin box was not read as a field with its label and its value"
heard_from=$(said_lines)
"$tests/xkeys" type Up
wait_for 10 heard_number "$heard_from" 51 || fail "Up in a Qt spin box did not say its new value"
[ "$(said_lines)" -eq $((heard_from + 1)) ] || fail "Up in a Qt spin box said more than its new value"
says Tab "Quit push button" "the Qt form's button was not read"
says space "Quit Really quit now? Yes push button" "a Qt question box was not read down to its focused button"
says Escape "Qt form Quit push button" "back from a Qt question box its button was not read"
kill "$form"
wait "$form" 2>/dev/null || true
# A Qt program started last: Ctrl+Alt+X typed in it ends the reader.
kill "$still" 2>/dev/null || true
heard_from=$(said_lines)
"$tests/plainqt" --still >"$tmp/field.txt" 2>&1 &
still=$!
pids+=("$still")
wait_for 30 heard_words "$heard_from" "Plain Qt field" || fail "the last Qt program was not read"
"$tests/xkeys" type ctrl+alt+x
wait_for 20 reader_gone || fail "Ctrl+Alt+X in the Qt program did not end the reader"
wait "$reader" || fail "the reader ended by Ctrl+Alt+X failed"
kill "$still" 2>/dev/null || true

# 7. GTK texts, openbox still running. Each key is followed by what it must say.
keys_say() {  # KEY|TEXT rows: each key, then the text it says
  local row
  for row in "$@"; do
    heard_from=$(said_lines)
    "$tests/xkeys" type ${row%%|*}
    wait_for 10 said_since "$heard_from" "${row#*|}" || fail "'${row%%|*}' in $where did not say '${row#*|}'"
  done
}
(cd "$tmp/elsewhere" && exec "$top/scripts/run" --tov) >"$tmp/run3.txt" 2>&1 &
reader=$!
pids+=("$reader")
wait_for 60 reader_runs || fail "scripts/run --tov did not start the reader for the GTK texts"
printf 'first line\nsecond line\na\360\237\230\200b\342\202\254c\346\227\245\346\234\254\nthe cat sat\n' >"$tmp/lines.txt"
heard_from=$(said_lines)
zenity --text-info --filename="$tmp/lines.txt" --title=Lines >/dev/null 2>&1 &
info=$!
pids+=("$info")
wait_for 30 box_holds "edit first line" || fail "zenity's text was not read"
# Its window is read with its title once, then its text.
wait_for 10 said_words "$heard_from" "Lines edit first line" || fail "zenity's text window was not read with its title"
! said_words "$heard_from" "Lines Lines" || fail "zenity's text window was read with its title twice"
where="zenity's text"
sleep 1
keys_say "Up|the cat sat" "Up|a😀b€c日本" "Up|second line" "Up|first line" "Down|second line" "Down|a😀b€c日本" \
  "Right|😀" "Right|b" "Right|euro" "Right|c" "Right|日" "Right|本" "Left|日" "Down|the cat sat" "Home|the" \
  "ctrl+Right|the" "ctrl+Right|cat" "Up|a😀b€c日本"
# Two documents in one window: the lines of each are read where the caret goes.
printf 'one of the first\ntwo of the first\nthree of the first\n' >"$tmp/first.txt"
printf 'one of the second\ntwo of the second\nthree of the second\n' >"$tmp/second.txt"
# The editors killed above would have it ask whether to restore their session first.
gsettings set org.xfce.mousepad.preferences.file session-restore never
mousepad "$tmp/first.txt" "$tmp/second.txt" >"$tmp/mousepad2.txt" 2>&1 &
editor=$!
pids+=("$editor")
wait_for 30 box_holds "edit one of the second" || fail "the GTK editor with two documents was not read"
where="the second document"
sleep 1
keys_say "ctrl+Home|one of the second" "Down|two of the second" "Down|three of the second" "Up|two of the second"
heard_from=$(said_lines)
"$tests/xkeys" type ctrl+Page_Up
wait_for 10 said_words "$heard_from" "edit one of the first" || fail "the first document was not read when it came back"
where="the first document"
keys_say "Down|two of the first" "Up|one of the first"
kill "$editor" "$info"
wait "$editor" "$info" 2>/dev/null || true
# A text zenity filled leaves its caret at its end, and GTK does not tell the first move to its start: Ctrl+Home
# says the first line all the same, and the Down or Up after it the line it reaches, and that alone.
printf 'first line\nsecond line\nthird line\n' >"$tmp/three.txt"
for row in "Down|second line" "Up|first line"; do
  zenity --text-info --filename="$tmp/three.txt" --title="${row%%|*} after the start" >/dev/null 2>&1 &
  info=$!
  pids+=("$info")
  wait_for 30 box_holds "${row%%|*} after the start" || fail "zenity's text of three lines was not read"
  sleep 1
  where="zenity's text"
  keys_say "ctrl+Home|first line"
  sleep 0.5
  where="zenity's text after Ctrl+Home"
  heard_from=$(said_lines)
  keys_say "$row"
  sleep 0.5
  [ "$(said_lines)" -eq $((heard_from + 1)) ] || fail "'${row%%|*}' after Ctrl+Home said more than '${row#*|}'"
  kill "$info"
  wait "$info" 2>/dev/null || true
done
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
wait_for 10 said_words "$heard_from" "edit Top line of the long text" ||
  fail "the long text was not said when it took the focus"
kill "$info"
wait "$info" 2>/dev/null || true
for i in $(seq 1 16384); do echo "Line $i of the million, which goes on a while to fill its 64 characters."; done >"$tmp/million.txt"
# Behind it, another application whose bridge must not wake for the keys typed into the editor.
echo "what stays behind" >"$tmp/behind.txt"
zenity --text-info --filename="$tmp/behind.txt" --title=Behind >/dev/null 2>&1 &
behind=$!
pids+=("$behind")
wait_for 30 box_holds "edit what stays behind" || fail "the application to stay behind was not read"
mousepad "$tmp/million.txt" >"$tmp/mousepad3.txt" 2>&1 &
editor=$!
pids+=("$editor")
wait_for 60 box_holds "edit Line 1 of the million" || fail "the GTK editor with a 1 MB document was not read"
where="the 1 MB document"
sleep 2
keys_say "Down|Line 2 of the million, which goes on a while to fill its 64 characters." "x|x" \
  "Down|Line 3 of the million, which goes on a while to fill its 64 characters." \
  "Up|x Line 2 of the million, which goes on a while to fill its 64 characters." \
  "ctrl+End|blank" "Up|Line 16384 of the million, which goes on a while to fill its 64 characters."
# The bridge of the application behind wakes no more while 40 keys are typed than it does idle (its timer's
# rounds); before, every key typed into the editor woke it two or three times.
back=$(session_bridges | awk -v app="$behind" '$2 == app { print $1 }')
[ -n "$back" ] || fail "the application behind has no bridge"
wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$back/status"; }
idle_from=$(date +%s%3N) idle_wakes=$(wakes)
sleep 3
idle_ms=$(($(date +%s%3N) - idle_from)) idle_wakes=$(($(wakes) - idle_wakes))
typed_from=$(date +%s%3N) typed_wakes=$(wakes)
"$tests/xkeys" type $(for _ in $(seq 1 20); do echo x BackSpace; done)
sleep 1
typed_ms=$(($(date +%s%3N) - typed_from)) typed_wakes=$(($(wakes) - typed_wakes))
[ $((typed_wakes * idle_ms)) -le $((idle_wakes * typed_ms + 10 * idle_ms)) ] ||
  fail "the bridge of an application behind woke $typed_wakes times in $typed_ms ms of 40 keys typed elsewhere" \
    "($idle_wakes times in $idle_ms ms idle)"
kill "$editor" "$behind"
wait "$editor" "$behind" 2>/dev/null || true
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop reader: read a Qt program from scripts/run --tov, the menu and the browser; kept reading mode's keys;" \
  "left no grab; ended by Ctrl+Alt+X; read GTK texts by line, character and word"
