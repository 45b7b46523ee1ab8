#!/usr/bin/env bash
# GTK's lists as a person meets them, in a fresh home, a private X server and session bus, under a window manager:
# a list's row with a column of toggles is read as a check box with all its columns, and Space turning its toggle
# says its new state.
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

for tool in openbox gtk3-demo; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"
done
start_desktop

# A list's row with a column of toggles (GTK's own demonstration of a list, its bugs fixed or not) is read as a
# check box with all its columns, checked as its toggle is, and Space turning the toggle says its new state. The
# demonstration may open its list behind its own window, which Alt+Tab then leaves for it.
heard_from=$(said_lines)
(cd "$tmp/elsewhere" && exec gtk3-demo --run list_store) >"$tmp/demo.txt" 2>&1 &
demo=$!
pids+=("$demo")
# (The transcript's voice commands end in digits: a reading is matched from after its first word, the bug's number.)
row="Severity: Normal, Description: scrollable notebooks and hidden tabs check box"
demo_read() { said_within "$heard_from" "Application Class" || said_within "$heard_from" "$row"; }
wait_for 30 demo_read || fail "GTK's demonstration was not read"
quiet
if ! said_within "$heard_from" "$row"; then
  heard_from=$(said_lines)
  "$tests/xkeys" type alt+Tab
fi
wait_for 30 said_within "$heard_from" "$row not checked" ||
  fail "the list's first row was not read as a check box not checked"
quiet
# Down puts GTK's cursor on a row, whose toggle Space then turns.
row="Severity: Critical, Description: gdk_window_clear_area (gdkwindow-win32.c) is not thread-safe check box"
keys_say Down "$row not checked" "Down in the list did not say the next row not checked" 30
quiet
keys_say space "$row checked" "Space on the list's row did not say it checked" 30
! said_within "$heard_from" "not checked" || fail "Space on the list's row said it not checked"
quiet
kill "$demo"
wait "$demo" 2>/dev/null || true

kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop GTK lists: a row with a toggle said as a check box, its toggle turned said"
