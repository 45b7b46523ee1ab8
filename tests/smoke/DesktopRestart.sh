#!/usr/bin/env bash
# The desktop reader among running applications, as a person uses it, in a fresh home, a private X server and
# session bus: Backspace in a field whose text was selected as it opened says the text it removed, heard to its
# end; a GTK menu's item that opens a submenu is read alone, not after the menu it belongs to; and the reader
# stopped and started again reads the window in front alone, none of those behind it, which are read when a
# switch reaches them. Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

for tool in openbox zenity mousepad; do command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"; done
start_desktop

# Backspace over the default text, selected as the field opens.
heard_from=$(said_lines)
zenity --entry --title=Greeting --text="Say it" --entry-text=hello >/dev/null 2>&1 &
pids+=($!)
wait_for 30 heard_since "$heard_from" "Greeting Say it edit hello" || fail "the field with its default text was not read"
quiet
heard_from=$(said_lines)
"$tests/xkeys" type BackSpace
wait_for 10 heard_since "$heard_from" "hello" || fail "Backspace over the selected text did not say it was removed"

# A GTK menu opened by its key: Down onto the item that opens a submenu reads that item, not its menu again.
heard_from=$(said_lines)
mousepad >"$tmp/mousepad.txt" 2>&1 &
pids+=($!)
wait_for 30 said_within "$heard_from" "Untitled 1 - Mousepad edit blank" || fail "the GTK editor was not read"
quiet
"$tests/xkeys" type alt+v
wait_for 10 said_since "$heard_from" "Select Font opens dialog..." || fail "the View menu's first item was not read"
quiet
heard_from=$(said_lines)
"$tests/xkeys" type Down
wait_for 10 heard_since "$heard_from" "Color Scheme submenu" || fail "Down onto the submenu's item did not read it"
quiet
! said_within "$heard_from" "View submenu" || fail "Down onto the submenu's item read the menu it belongs to again"
"$tests/xkeys" type Escape Escape

# Three windows, the last in front; the reader stopped and started again among them.
for title in One Two Three; do
  heard_from=$(said_lines)
  zenity --entry --title=$title --text="Field of $title" >/dev/null 2>&1 &
  pids+=($!)
  wait_for 30 heard_since "$heard_from" "$title Field of $title edit blank" || fail "the window '$title' was not read"
done
quiet
(cd "$tmp/elsewhere" && exec "$prog/tov/tov" stop) || fail "tov stop failed"
wait_for 10 reader_gone || fail "the reader did not end"
heard_from=$(said_lines)
start_reader
wait_for 30 heard_since "$heard_from" "Three Field of Three edit blank" || fail "the restarted reader did not read the window in front"
quiet
for behind in One Two Greeting Mousepad; do
  ! said_within "$heard_from" "$behind" || fail "the restarted reader read '$behind', a window behind the one in front"
done
heard_from=$(said_lines)
"$tests/xkeys" type alt+Tab Alt_L
wait_for 10 heard_since "$heard_from" "Two Field of Two edit blank" || fail "Alt+Tab did not read the window it reached"
heard_from=$(said_lines)
"$tests/xkeys" type q
wait_for 10 said_since "$heard_from" "q" || fail "a key typed in the window reached said nothing"
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop restart: the text removed said, a submenu's item read alone, the restarted reader read the window in front"
