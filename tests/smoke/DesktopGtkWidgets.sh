#!/usr/bin/env bash
# GTK's controls as a person meets them in GTK's own gallery of them (gtk3-widget-factory), in a fresh home, a
# private X server and session bus, under a window manager: Down and Up in the field of a combo box one types
# into say the item the field comes to show, and neither its last letter nor that it is selected; a toggle button
# is read with its state, said again as Space turns it; a GTK editor's menu item is read with its shortcut, its
# text's context menu as one, opened once or again, and Ctrl+A in its text says the text selected once,
# Ctrl+PageUp between its documents says the document's tab, and its Find and Replace dialog and its find bar say
# their count of what the search finds.
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

for tool in openbox gtk3-widget-factory mousepad; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"
done
start_desktop

heard_from=$(said_lines)
(cd "$tmp/elsewhere" && exec gtk3-widget-factory) >"$tmp/factory.txt" 2>&1 &
pids+=($!)
# The gallery opens with the focus in the field of its first combo box.
wait_for 30 said_within "$heard_from" "edit comboboxentry" || fail "the gallery's combo box field was not read"
quiet
for row in "Down|Donald Duck" "Down|Mickey Mouse" "Up|Donald Duck"; do
  heard_from=$(said_lines)
  "$tests/xkeys" type "${row%%|*}"
  wait_for 10 said_since "$heard_from" "${row#*|}" || fail "'${row%%|*}' in the combo box's field did not say '${row#*|}'"
  quiet
  for stray in selected e k "capital d" empty; do
    ! said_since "$heard_from" "$stray" || fail "'${row%%|*}' in the combo box's field said '$stray'"
  done
done

# A toggle button is read as the check box it is, with its state, and Space turning it says its new state. It is
# the gallery's thirteenth control on from its combo box's field.
keys_say "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab" "togglebutton check box not checked" \
  "the gallery's toggle button was not read with its state" 30
quiet
keys_say space "togglebutton check box checked" "Space on the gallery's toggle button did not say it pressed in"
quiet
keys_say space "togglebutton check box not checked" "Space on the gallery's toggle button did not say it let out"
quiet

# A GTK editor's menu item is read with its shortcut. (Its window is made wide enough for its find bar to show
# all of its parts: one too narrow hides its count.)
gsettings set org.xfce.mousepad.state.window width 1000 || fail "the GTK editor's window could not be widened"
heard_from=$(said_lines)
(cd "$tmp/elsewhere" && exec mousepad) >"$tmp/mousepad.txt" 2>&1 &
pids+=($!)
wait_for 30 said_within "$heard_from" "Untitled 1 - Mousepad edit blank" || fail "the GTK editor was not read"
quiet
# The context menu of its text (the Menu key): a menu that pops up by itself is said as one, not as a submenu of
# nothing; Down says its first item; Escape the text it goes back to.
keys_say Menu "popup menu" "the Menu key in the GTK editor did not say its context menu"
! said_since "$heard_from" "submenu" || fail "the GTK editor's context menu was said as a submenu"
quiet
keys_say Down "Paste" "Down in the GTK editor's context menu did not say its first item"
quiet
keys_say Escape "edit blank" "the GTK editor's text was not read back from its context menu"
quiet
# Ctrl+A says the whole text selected once, and not once more that it is selected after it (GTK tells the caret's
# move to the text's start before it tells the selection).
"$tests/xkeys" type h e l l o space x
wait_for 10 said_within "$heard_from" "x" || fail "the letters typed in the GTK editor were not said"
quiet
# Its find bar (Ctrl+F, in the editor's own window) says its count as it changes, as a dialog's is said: one
# found, then none. (The bar shows its first count, of its first search, without telling it.)
keys_say ctrl+f "edit blank" "Ctrl+F in the GTK editor did not say its find bar's field"
quiet
keys_say z z "the letter typed in the GTK editor's find bar was not said"
quiet
keys_say "BackSpace h" " occurrence" "the GTK editor's find bar did not say that its search finds one"
quiet
heard_within "$heard_from" " occurrence" || fail "the GTK editor's find bar's count was cut"
keys_say z " occurrences" "the GTK editor's find bar did not say that its search finds nothing"
quiet
keys_say Escape "edit hello x" "the GTK editor's text was not read back from its find bar"
quiet
heard_from=$(said_lines)
"$tests/xkeys" pace ctrl+a
wait_for 10 said_within "$heard_from" "selected hello x" || fail "Ctrl+A in the GTK editor did not say the text selected"
quiet
! said_since "$heard_from" "selected" || fail "Ctrl+A in the GTK editor said 'selected' once more after the text"
! said_since "$heard_from" "hello x" || fail "Ctrl+A in the GTK editor said the text once more after 'selected hello x'"
# The context menu opened again, in a window of its own again, is read as the first time: its first item, which
# now takes the focus at once.
keys_say Menu "Undo" "the GTK editor's context menu, opened again, did not say its first item"
quiet
keys_say Escape "edit hello x" "the GTK editor's text was not read back from its context menu opened again"
quiet
heard_from=$(said_lines)
"$tests/xkeys" type F10
wait_for 10 said_since "$heard_from" "File submenu" || fail "F10 in the GTK editor did not say its File menu"
keys_say Down "New" "Down in the GTK editor's File menu did not say its first item"
quiet
said_within "$heard_from" "shortcut CTRL+N" || fail "the GTK editor's menu item New was not read with its shortcut Ctrl+N"
"$tests/xkeys" type Escape Escape
quiet
# Its documents are the pages of a notebook: a new one, and Ctrl+PageUp back to the first, say the document's tab
# before its text.
keys_say ctrl+n "Untitled 2 page tab edit blank" "a new document in the GTK editor was not said with its tab"
quiet
keys_say ctrl+Prior "Untitled 1 page tab edit hello x" "Ctrl+PageUp in the GTK editor did not say the first document's tab"
quiet
# Its Find and Replace dialog names its field (which it fills with the text selected), and says its count of what
# the search finds as the count changes.
keys_say ctrl+r "Find and Replace Search for: edit hello x" \
  "the GTK editor's Find and Replace dialog was not read with its field"
quiet
# The count follows the letter typed, which does not cut it. (The transcript's voice commands end in digits: the
# count is matched from after its number.)
keys_say "ctrl+a z" " occurrences" "the GTK editor's count of what its search finds was not said as it fell to none"
quiet
heard_within "$heard_from" " occurrences" || fail "the GTK editor's count of what its search finds was cut"
keys_say "BackSpace h" " occurrence" "the GTK editor's count of what its search finds was not said as it rose to one"
quiet
heard_within "$heard_from" " occurrence" || fail "the GTK editor's count of what its search finds was cut"
"$tests/xkeys" type Escape
quiet
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop GTK widgets: a combo box's field said as Up and Down fill it; a toggle button's state said;" \
  "a menu item said with its shortcut; a find bar's count said; Ctrl+A said; a document's tab said;" \
  "a search's count said"
