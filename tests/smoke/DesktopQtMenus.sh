#!/usr/bin/env bash
# The desktop reader on a Qt 6 program's menus, as a person uses them, in a fresh home, a private X server and
# session bus, under a window manager: Alt+F opens the File menu, which stays open, and reads its first item; Down
# reads the next item alone and Return runs it; Escape closes the menu back to its bar, whose item is read as one
# that opens a submenu, and Escape again to the control that had the focus; a list's context menu is said popping
# up, then its first item, and closing it, at once or from an item, reads the list again. Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

command -v openbox >/dev/null || fail "openbox is not installed (scripts/deps installs it)"
start_desktop
quiet

views_on lists "Qt views Fruits Apples selected" "the Qt program was not read"
quiet

keys_pace=1  # Qt holds each key until the accessibility registry answers: keys at a person's pace
menu_runs() { grep -qxF "menu: $1" "$tmp/views.txt"; }

hears alt+f "Open" "Alt+F in a Qt program did not read the first item of its File menu"
# Qt tells its window's activation again as the menu opens: the window's title is not read again with the item.
hears Down "Save" "Down in a Qt menu did not read the item it came to alone"
"$tests/xkeys" pace Return || fail "Return could not be typed"
wait_for 10 menu_runs save || fail "Return on a Qt menu's item did not run it"
quiet
hears alt+f "Open" "Alt+F did not open the Qt program's File menu again"
hears Escape "File submenu" "Escape in a Qt menu did not go back to its bar, read as the item that opens the menu"
hears Escape "Fruits Apples selected" "Escape on a Qt menu bar did not go back to the list that had the focus"
# The list's context menu (the Menu key), a menu that pops up by itself, which Qt tells of by its showing alone: said
# as a menu popping up is, then Down says its first item, and Escape goes back to the list.
hears Menu "popup menu" "the Menu key on a Qt list did not say its context menu popping up"
hears Down "Remove" "Down in a Qt list's context menu did not say its first item"
hears Escape "Fruits Apples selected" "Escape in a Qt list's context menu did not go back to the list"
# Closed at once, before any of its items took the focus: the list is read again all the same.
hears Menu "popup menu" "the Menu key on a Qt list did not say its context menu popping up again"
hears Escape "Fruits Apples selected" "Escape on a Qt list's context menu just popped up did not read the list again"
! menu_runs open || fail "a Qt menu's item ran unasked"

views_done
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop Qt menus: a menu opened by its key stays open and reads its items, runs one, and closes back to the" \
  "control that had the focus; a context menu is said popping up, then its first item"
