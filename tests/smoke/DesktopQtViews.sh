#!/usr/bin/env bash
# The desktop reader on a Qt 6 program's item views, as a person uses it, in a fresh home, a private X server and
# session bus, under a window manager: a list taking the focus is named with its chosen item, a table with the row
# of its current cell, a tab bar with its tab; a list's check items are read as check boxes, named with their list
# as it takes the focus, checked and unchecked with Space; a tree's rows are read with their columns and levels,
# Right and Left say a row expanded and collapsed, Ctrl+Tab from it reads the next tab's table alone; a table's
# moves along a row read the cell reached with its column's name, its other moves the row reached, without the
# table's name again, be it by Down or by Tab; the colour and font dialogs are read with their titles and focused
# controls by their labels (a list no label names by the label above it, a check box in a group by its own name);
# in a Qt editor Up and Down read the line they come to, its context menu is said popping up, then its first item
# alone, and closing it reads the editor again.
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

for tool in openbox featherpad; do command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"; done
start_desktop
quiet

# A list: named, with its chosen item, as the focus comes in; a move says the item it comes to.
views_on lists "Qt views Fruits Apples selected" "a Qt list was not read with its chosen item as it took the focus"
hears Down "Bananas selected" "Down in a Qt list did not say the item it came to"
# A list of check items, one of them checked: named as the focus comes in, its items are read as check boxes,
# Space says the item's new state, which Qt does not tell.
hears Tab "Toppings Cheese check box not checked" \
  "a Qt list of check items was not read with its name and its item's state"
hears space "Cheese check box checked" "Space on a Qt list's check item did not say it was checked"
hears Down "Olives check box checked" "Down in a Qt list of check items did not say the item's state"
hears space "Olives check box not checked" "Space on a Qt list's checked item did not say it was unchecked"
# The tab bar: the tab chosen as it takes the focus, as a move along it reads the tab it comes to.
hears "shift+Tab shift+Tab" "Lists page tab" "a Qt tab bar taking the focus was not read with its tab"
hears Right "Tree page tab" "Right on a Qt tab bar did not say the tab it came to"
views_done

# A tree: its rows with their columns and levels; Right and Left, which Qt does not tell of, say the row expanded
# and collapsed.
views_on tree "Qt views Europe, Kind: Continent level 1 collapsed" \
  "a Qt tree was not read with its current row, its columns and its level"
hears Right "Europe, Kind: Continent level 1 expanded" "Right on a Qt tree's row did not say it was expanded"
hears Down "France, Kind: Country level 2" "Down into a Qt tree's branch did not say the row's level"
hears Left "Europe, Kind: Continent level 1 expanded" "Left in a Qt tree's branch did not go up to its row"
hears Left "Europe, Kind: Continent level 1 collapsed" "Left on a Qt tree's row did not say it was collapsed"
# Ctrl+Tab to the next tab, Qt taking the focus from the tree and giving it back before the table takes it: the
# table is read, the tree's row not again.
quiet
from=$(said_lines)
keys_pace=1 hears ctrl+Tab "Sizes alpha, Size: 1" "Ctrl+Tab from a Qt tree did not read the table of the next tab"
! said_within "$from" "Europe" || fail "Ctrl+Tab from a Qt tree read the tree's row again"
views_done

# A table: named, with the row of its current cell, as the focus comes in (Qt selects the cell, not its row); Up
# and Down read the row reached whole, Right and Left the cell reached alone after its column's name.
views_on table "Qt views Sizes alpha, Size: 1" "a Qt table was not read with its current row as it took the focus"
hears Down "beta, Size: 2" "Down in a Qt table did not read the row it came to"
hears Right "Size: 2" "Right in a Qt table did not read the cell it came to with its column's name"
hears Left "Name: beta" "Left in a Qt table did not read the cell it came to with its column's name"
# A move to another row after a move along one is a move within the table: the row alone, not the table's name
# again, whether by Down or by Tab past the row's last cell.
hears Down "gamma, Size: 3" "Down in a Qt table's first column did not read the row it came to alone"
hears "Up Tab" "Size: 2" "Tab in a Qt table did not read the cell it came to with its column's name"
hears Tab "gamma, Size: 3" "Tab past a Qt table's last column did not read the next row alone"
views_done

# Standard dialogs, each read with its title and its focused control as it opens: the colour dialog's grid of
# colours, a control Qt gives no role, by its label; the font dialog's lists, which Qt names by no relation of
# theirs, by the labels that say they label them.
views_on dialogs "Qt views Text... push button" "the Qt program's dialogs tab was not read"
quiet
hears "Tab Tab Tab" "Colour... push button" "Tab did not reach the Qt program's colour button"
hears space "Pick a colour Basic colors list" "the Qt colour dialog was not read with its title and its focused grid"
hears Escape "Qt views Colour... push button" "Escape on the Qt colour dialog did not go back to its button"
hears Tab "Font... push button" "Tab did not reach the Qt program's font button"
hears space "Select Font Font list" "the Qt font dialog was not read with its title and its focused list by its label"
hears Tab "Font style Normal selected" "the Qt font dialog's list of styles was not read by its label"
# The list of sizes, which no label says it labels, by the label above it.
size_read() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" | sed -nE 's/^heard: (`[a-z]+[0-9]*)*//p' |
    grep -qxE 'Size [0-9]+ selected *'
}
from=$(said_lines)
"$tests/xkeys" type Tab || fail "Tab could not be typed"
wait_for 10 size_read "$from" || fail "the Qt font dialog's list of sizes was not read by the label above it"
# Check boxes in a group, which Qt says labels them: each by its own name, the group's once as the focus comes in.
hears Tab "Effects Strikeout check box not checked" "a Qt check box in a group was not read by its name in its group"
hears Tab "Underline check box not checked" "a Qt check box in a group was not read by its own name"
hears Escape "Qt views Font... push button" "Escape on the Qt font dialog did not go back to its button"
views_done

# A Qt editor's text of several lines, whose paragraphs Qt ends with a separator of its own: Up and Down read the
# line they come to, not the whole text.
from=$(said_lines)
featherpad >/dev/null 2>&1 &
editor=$!
pids+=("$editor")
wait_for 30 heard_since "$from" "Untitled edit blank" || fail "the Qt editor was not read"
"$tests/xkeys" type a b Return c || fail "the keys could not be typed into the Qt editor"
wait_for 10 said_since "$from" "c" || fail "the keys typed into the Qt editor were not said"
quiet
hears Up "ab" "Up in a Qt editor did not read the line it came to"
hears Down "c" "Down in a Qt editor did not read the line it came to"
# Its context menu (the Menu key), which pops up by itself: said popping up, then Down says its first item alone,
# the menu having the keys, not the editor's line; Escape goes back to the editor, read again, whether an item of
# the menu took the focus or not.
hears Menu "popup menu" "the Menu key in a Qt editor did not say its context menu popping up"
from=$(said_lines)
hears Down "Undo" "Down in a Qt editor's context menu did not say its first item"
quiet
[ "$(tail -n +"$((from + 1))" "$tmp/speech.txt" | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//; s/ +$//')" = Undo ] ||
  fail "Down in a Qt editor's context menu said more than its first item"
# Types Escape at a person's pace and waits for the editor to be read, or fails saying $1.
escape_to_editor() {
  local from
  from=$(said_lines)
  "$tests/xkeys" pace Escape || fail "Escape could not be typed"
  wait_for 10 said_within "$from" "edit" || fail "$1"
  quiet
}
escape_to_editor "Escape in a Qt editor's context menu did not go back to the editor"
keys_pace=1 hears Menu "popup menu" "the Menu key in a Qt editor did not say its context menu popping up again"
escape_to_editor "Escape on a Qt editor's context menu just popped up did not read the editor again"
kill "$editor" || fail "the Qt editor ended before its time"
wait "$editor" 2>/dev/null || true

kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop Qt views: a list with its chosen item, check items checked and unchecked, a tab bar's tabs, a tree's" \
  "rows with their columns and levels, expanded and collapsed, Ctrl+Tab to the next tab, a table's current row" \
  "and cells with their columns' names, the colour and font dialogs' controls by their labels, an editor's lines" \
  "and context menu"
