#!/usr/bin/env bash
# The desktop reader on a Qt 6 program's value controls, as a person uses them, in a fresh home, a private X server
# and session bus, under a window manager: the field of a combo box one types into says the item Up and Down bring
# into it once; a date field says the part of the date Tab comes to, and the date Up and Down make; a calendar says
# the day a move comes to; a message box says its details as they are shown. Skipped (exit 77) without xvfb-run or
# dbus-run-session.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/DesktopSession.sh "$@"

command -v openbox >/dev/null || fail "openbox is not installed (scripts/deps installs it)"
start_desktop
quiet

keys_pace=1  # Qt holds each key until the accessibility registry answers: keys at a person's pace
# Types the keys $1 and waits for the text $2 to be heard whole, and to be all they made said, or fails saying $3.
hears_alone() {
  local from
  from=$(said_lines)
  hears "$1" "$2" "$3"
  quiet
  [ "$(tail -n +"$((from + 1))" "$tmp/speech.txt" | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//; s/ +$//' |
    grep -v '^$')" = "$2" ] || fail "$3 (more was said)"
}

views_on values "Qt views Colour combo box Red" "the Qt program's values tab was not read"
quiet

# Qt tells of Down before it changes the field, then of the text put in its place, then of the box's new name.
hears Tab "Town edit Oslo" "Tab did not reach the Qt combo box one types into"
hears_alone Down "Rome" "Down in a Qt combo box's field did not say the item it came to once"
hears_alone Up "Oslo" "Up in a Qt combo box's field did not say the item it came to once"
# A date field: Tab goes from part to part of the date, selecting the part it comes to, which is said; Up and Down
# change that part, and say the new date.
hears "Tab Tab Tab Tab" "Date edit 2024-03-15" "Tab did not reach the Qt date field"
hears Tab "03" "Tab in a Qt date field did not say the part of the date it came to"
hears Up "2024-04-15" "Up on a Qt date field's month did not say the new date"
hears Tab "15" "Tab in a Qt date field did not say the day it came to"
hears Down "2024-04-14" "Down on a Qt date field's day did not say the new date"

views_done

# A calendar: the day chosen as it takes the focus, and each day a move by day or by week comes to, with its day of
# the week, its month and its year, not the week it lies in.
views_on calendar "Qt views Fri 15 March 2024" "a Qt calendar was not read with its chosen day"
quiet
hears Right "Sat 16 March 2024" "Right in a Qt calendar did not say the day it came to"
hears Down "Sat 23 March 2024" "Down in a Qt calendar did not say the day a week on"
hears "Down Down" "Sat 6 April 2024" "Down into a Qt calendar's next month did not say the day with its month"

views_done

# A message box: read once as it opens, without its details, which no key reaches, and which are said as they are
# shown.
views_on dialogs "Qt views Text... push button" "the Qt program's dialogs tab was not read"
quiet
hears "Tab Tab Tab Tab Tab Tab" "Details... push button" "Tab did not reach the Qt program's details button"
from=$(said_lines)
hears space "Copy failed  The copy could not be made. OK push button" "the Qt message box was not read as it opened"
quiet
! said_within "$from" "Disk full" || fail "the Qt message box's hidden details were read as it opened"
# Its text, which Qt gives its label as the box is being built, is read with the box, not said again after it.
! said_since "$from" "The copy could not be made." || fail "the Qt message box's text was said again after the box"
hears Tab "Show Details... push button" "Tab did not reach the Qt message box's details button"
hears space "Disk full on drive two." "the Qt message box's details were not said as they were shown"
hears Escape "Qt views Details... push button" "Escape on the Qt message box did not go back to its button"
views_done

kill "$reader"
wait "$reader" 2>/dev/null || true
echo "desktop Qt values: a combo box's field says the item it comes to once, a date field its parts and new dates," \
  "a calendar the days it comes to, a message box its details"
