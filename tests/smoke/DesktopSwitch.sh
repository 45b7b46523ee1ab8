#!/usr/bin/env bash
# Applications switched between with the window manager (openbox's Alt+Tab), as a person does, in a fresh home,
# a private X server and session bus: each switch is read as the window it reaches, with its focused field, and
# that reading is the last; nothing of the window left behind comes after it, and a key typed in the window
# reached says that key alone. The field of a combo box one types into is read by the box's label (a Qt form's,
# where each key typed is said too, and those of a GTK editor's Find and Replace dialog, labelled before the box).
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

for tool in openbox zenity mousepad; do command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"; done
start_desktop

# The last text said, the voice's commands left aside.
last_said() { tail -n 1 "$tmp/speech.txt" 2>/dev/null | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//; s/ +$//'; }
for title in One Two; do
  heard_from=$(said_lines)
  zenity --entry --title=$title --text="Field of $title" >/dev/null 2>&1 &
  pids+=($!)
  wait_for 30 heard_since "$heard_from" "$title Field of $title edit blank" || fail "the window '$title' was not read"
done
# Each Alt+Tab goes back to the window used before (openbox ends its switch when it sees Alt go up on its own). The
# keys come at once; a busy openbox that takes the keyboard for its switch only after Alt has gone up waits for Alt
# to go up again, as a person sees the switcher still shown and lets go of Alt once more.
switched_to() {
  if "$tests/xkeys" free keyboard; then
    [ "$("$tests/xkeys" active)" = "$1" ]
  else
    "$tests/xkeys" type Alt_L
    false
  fi
}
left=Two
for title in One Two One Two One Two; do
  heard_from=$(said_lines)
  "$tests/xkeys" type alt+Tab Alt_L
  wait_for 10 switched_to "$title" || fail "Alt+Tab did not reach '$title', but '$("$tests/xkeys" active)'"
  wait_for 10 said_since "$heard_from" "$title Field of $title edit blank" || fail "Alt+Tab to '$title' did not read it"
  quiet
  last_said | grep -qF "$title Field of $title" || fail "after Alt+Tab to '$title' the reader said '$(last_said)' last"
  ! said_within "$heard_from" "$left Field of $left" || fail "Alt+Tab to '$title' read the window it left"
  left=$title
  heard_from=$(said_lines)
  "$tests/xkeys" type q
  wait_for 10 said_more "$heard_from" || fail "a key typed in '$title' said nothing"
  quiet
  [ "$(last_said)" = q ] || fail "a key typed in '$title' said '$(last_said)'"
  "$tests/xkeys" type BackSpace
  wait_for 10 said_more "$((heard_from + 1))" || fail "BackSpace in '$title' said nothing"
  quiet
done

# A Qt form's combo box one types into, reached by Tab: its field named by the box's label, and the keys typed.
heard_from=$(said_lines)
"$tests/qtform" >"$tmp/form.txt" 2>&1 &
pids+=($!)
wait_for 30 said_within "$heard_from" "Qt form Colour combo box Green" || fail "the Qt form was not read"
for row in "Tab|Count edit 50" "Tab|Quit push button" "Tab|Find edit blank" "a|a" "b|b"; do
  heard_from=$(said_lines)
  "$tests/xkeys" type "${row%%|*}"
  wait_for 10 said_since "$heard_from" "${row#*|}" || fail "'${row%%|*}' in the Qt form did not say '${row#*|}'"
done
grep -qx "find: ab" "$tmp/form.txt" || fail "the keys typed did not reach the Qt combo box"
# A GTK editor's Find and Replace dialog: the fields of its combo boxes, by the labels before the boxes.
heard_from=$(said_lines)
mousepad >"$tmp/mousepad.txt" 2>&1 &
pids+=($!)
wait_for 30 said_within "$heard_from" "Untitled 1 - Mousepad edit blank" || fail "the GTK editor was not read"
for row in "ctrl+r|Find and Replace Search for: edit blank" "Tab|Replace with: edit blank"; do
  heard_from=$(said_lines)
  "$tests/xkeys" type "${row%%|*}"
  wait_for 10 said_since "$heard_from" "${row#*|}" || fail "'${row%%|*}' in the GTK editor did not say '${row#*|}'"
done
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop switch: each Alt+Tab read the window it reached, last; the fields of Qt and GTK combo boxes read"
