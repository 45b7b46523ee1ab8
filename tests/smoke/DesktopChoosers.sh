#!/usr/bin/env bash
# GTK's standard dialogs as a person meets them, in a fresh home, a private X server and session bus, under a
# window manager: in a file chooser's location field, a path completed as it is typed is said selected, and Tab
# taking the completion says that the selection went away, where the caret stands, and not at the next key. In
# a GTK editor, Shift+Right says the selection it makes with the character selected, and a letter typed over the
# selection says the letter alone; in its print dialog
# (Ctrl+P), Up and Down on a combo box that has no name (its paper sizes) say each size they come to, and its list
# closed with Escape does not read the dialog again; Shift+Tab back to its tabs says the chosen one once.
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

for tool in openbox zenity mousepad; do command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"; done
start_desktop

# A file chooser's location field (Ctrl+L): "/u" is completed to "/usr/" at once, the completion selected; Tab
# takes it, the caret staying at its end.
mkdir -p "$tmp/elsewhere/docs"
heard_from=$(said_lines)
(cd "$tmp/elsewhere/docs" && exec zenity --file-selection) >"$tmp/chooser.txt" 2>&1 &
chooser=$!
pids+=("$chooser")
wait_for 30 said_within "$heard_from" "Files list" || fail "the file chooser was not read"
# It has no title (zenity gives it none): its list is read alone, with no blank before it.
said_since "$heard_from" "Files list" || fail "the file chooser without a title was not read as its list alone"
# The field is read without the name GTK gives the container it lies in ("Location Layer").
keys_say ctrl+l "edit blank" "ctrl+l in the file chooser did not say its location field"
! said_within "$heard_from" "Layer" || fail "the file chooser's location field was read with its container's name"
for row in "slash|slash" "u|selected" "Tab|not selected"; do
  heard_from=$(said_lines)
  "$tests/xkeys" type "${row%%|*}"
  wait_for 10 said_within "$heard_from" "${row#*|}" || fail "'${row%%|*}' in the file chooser's location field did not say '${row#*|}'"
done
quiet
heard_from=$(said_lines)
"$tests/xkeys" type l
wait_for 10 said_more "$heard_from" || fail "a key typed after the completion said nothing"
quiet
! said_within "$heard_from" "not selected" || fail "the completion's selection was said gone only at the next key"
kill "$chooser"
wait "$chooser" 2>/dev/null || true

# The text said last, the voice's commands left aside.
last_said() { tail -n 1 "$tmp/speech.txt" 2>/dev/null | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//; s/ +$//'; }
heard_from=$(said_lines)
(cd "$tmp/elsewhere" && exec mousepad) >"$tmp/mousepad.txt" 2>&1 &
pids+=($!)
wait_for 30 said_within "$heard_from" "Untitled 1 - Mousepad edit blank" || fail "the GTK editor was not read"
# Shift+Right in its text says the selection made and the character selected, at the first key (GTK tells the
# caret's move before the selection's change).
heard_from=$(said_lines)
"$tests/xkeys" type a b c Home
wait_for 10 said_since "$heard_from" "abc" || fail "Home in the GTK editor did not say the line"
quiet
heard_from=$(said_lines)
"$tests/xkeys" type shift+Right
wait_for 10 said_since "$heard_from" "a" || fail "Shift+Right in the GTK editor did not say the character it selected"
said_since "$heard_from" "selected" || fail "Shift+Right in the GTK editor did not say that it selected"
# A letter typed over the whole text selected says the letter, and not that the text is empty (GTK removes the
# selection before it inserts the letter).
"$tests/xkeys" type shift+End
quiet
heard_from=$(said_lines)
"$tests/xkeys" type x
wait_for 10 said_since "$heard_from" "x" || fail "a letter typed over the selected text was not said"
quiet
! said_since "$heard_from" "empty" || fail "a letter typed over the selected text said 'empty' first"
keys_say ctrl+p "Print General page tab" "the print dialog was not read with its first tab" 30
# Tab into its printers and Shift+Tab back to its tabs says the chosen tab once (GTK tells the focus of their
# list, then of the tab).
keys_say Tab "selected" "Tab from the print dialog's tabs did not reach its printers"
quiet
keys_say shift+Tab "General page tab" "Shift+Tab back to the print dialog's tabs did not say the chosen tab"
quiet
[ "$(tail -n +"$((heard_from + 1))" "$tmp/speech.txt" | grep -c "General page tab")" -eq 1 ] ||
  fail "Shift+Tab back to the print dialog's tabs said the chosen tab more than once"
keys_say Right "Page Setup page tab" "Right on the print dialog's tabs did not say the next"
# Tab goes on to the paper sizes (how many controls stand before them depends on the printers known).
for _ in $(seq 1 10); do
  heard_from=$(said_lines)
  "$tests/xkeys" type Tab
  wait_for 10 said_more "$heard_from" || fail "Tab in the print dialog said nothing"
  quiet
  said_within "$heard_from" "Paper size: combo box" && break
done
size=$(last_said | sed -nE 's/.*Paper size: combo box (.+)$/\1/p')
[ -n "$size" ] || fail "Tab did not reach the print dialog's paper sizes with their size"
heard_from=$(said_lines)
"$tests/xkeys" type Down
wait_for 10 said_more "$heard_from" || fail "Down on the paper sizes said nothing"
quiet
[ "$(last_said)" != "$size" ] || fail "Down on the paper sizes said the size it left"
heard_from=$(said_lines)
"$tests/xkeys" type Up
wait_for 10 said_since "$heard_from" "$size" || fail "Up on the paper sizes did not say '$size', the size it came back to"
# Their list opened (Alt+Down) says the size chosen in it; closed again with Escape, the dialog is not read again
# with its title, as though it had come in front anew.
quiet
heard_from=$(said_lines)
"$tests/xkeys" type alt+Down
wait_for 10 said_since "$heard_from" "$size" || fail "Alt+Down on the paper sizes did not say '$size' in their list"
quiet
keys_say Escape "Paper size: combo box $size" "Escape closing the list of paper sizes did not say them"
! said_within "$heard_from" "Print" || fail "Escape closing the list of paper sizes read the print dialog's title again"
"$tests/xkeys" type Escape
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop choosers: a file chooser's completed path said as it is taken; a print dialog's paper sizes said"
