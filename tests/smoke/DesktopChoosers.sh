#!/usr/bin/env bash
# GTK's standard dialogs as a person meets them, in a fresh home, a private X server and session bus, under a
# window manager: in a file chooser's location field, a path completed as it is typed is said selected, and Tab
# taking the completion says that the selection went away, where the caret stands, and not at the next key.
# Skipped (exit 77) without xvfb-run or dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

for tool in openbox zenity; do command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"; done
start_desktop

# A file chooser's location field (Ctrl+L): "/u" is completed to "/usr/" at once, the completion selected; Tab
# takes it, the caret staying at its end.
mkdir -p "$tmp/elsewhere/docs"
heard_from=$(said_lines)
(cd "$tmp/elsewhere/docs" && exec zenity --file-selection) >"$tmp/chooser.txt" 2>&1 &
chooser=$!
pids+=("$chooser")
wait_for 30 said_within "$heard_from" "Files list" || fail "the file chooser was not read"
for row in "ctrl+l|edit blank" "slash|slash" "u|selected" "Tab|not selected"; do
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
kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop choosers: a file chooser's completed path said as it is taken"
