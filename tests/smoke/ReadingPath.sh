#!/usr/bin/env bash
# A person reads a page and follows its link, as the README starts the browser: scripts/run with the page's
# address, from another folder, in a fresh home, with default settings and no variable of ours but the audio file
# (whose transcript beside it tells what was said). Checked: the page's title is heard to its end (not cut by a
# second building of the page) and its pane named once, the page is read, Enter on its link reads the page reached with its words whole
# (a blank after inline code, list items apart, the blank between two inline elements, a highlighted code block
# a line at a time), the transcript holds what was said as UTF-8, and after SIGTERM the history counts one
# visit of each page.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/FreshHome.sh
mkdir -p "$tmp/pages"
cp "$top/tests/fixtures/smoke/harbour.html" "$top/tests/fixtures/smoke/tides.html" "$tmp/pages/"
fail() { echo "reading path: $*"; echo "--- said:"; cat "$said" 2>/dev/null; echo "--- run:"; tail -20 "$tmp/run.txt"; exit 1; }
follow_link harbour.html "Tide table" "tide ?\\)"

grep -q "^heard: .*Harbour news" "$said" || fail "the first page's title was not heard to its end"
grep -q "^heard: .*Tide table" "$said" || fail "the first page was not read"
grep -q "^heard: .*Tides this week" "$said" || fail "the title of the page reached by the link was not heard"
grep -q "^heard: .*High water.*Boats leave at noon" "$said" || fail "the page reached by the link was not read"
grep -q "^heard: .*Boats leave at noon sharp\. Ferry Barge" "$said" || fail "words of the page were run together"
grep -q "^heard: .*Cast nets early\." "$said" || fail "the blank between two inline elements was not said"
grep -q "^heard: .*tide = high" "$said" && grep -q "^heard: .*wait(tide)" "$said" ||
  fail "the code block was not read a line at a time"
grep -q "^heard: .*Tides this week — café" "$said" || fail "the transcript does not hold the title as UTF-8"
[ "$(grep -c "Harbour news" "$said")" -eq 1 ] || fail "the first page's title was said more than once"
[ "$(sed '/Harbour news/q' "$said" | grep -cE '[^[:alpha:]]Graphics$')" -eq 1 ] || fail "the page's pane was named more than once as it opened"

# SIGTERM ends the browser (it writes its history); each page was visited once.
# The browser of this run: build/zelora/zel with this run's data folder (others may run on the machine).
zel=""
for p in $(pgrep -x zel || true); do
  [ "$(readlink -f /proc/"$p"/exe 2>/dev/null)" = "$(readlink -f "$top/build/zelora/zel")" ] &&
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "XDG_DATA_HOME=$tmp/data" && zel=$p
done
[ -n "$zel" ] || fail "the browser is not running"
kill -TERM "$zel"
wait "$runner" || true
runner=""
history=$(find "$XDG_DATA_HOME/zelora" -name zelhist.txt | head -1)
[ -f "$history" ] || fail "no history file"
# Four lines an entry: title, time, address, visits.
visits() { awk -v a="$1" 'NR % 4 == 3 && index($0, a) { getline; print }' "$history" | tr -d '\r'; }
[ "$(visits harbour.html)" = 1 ] || fail "the first page counts $(visits harbour.html) visits, not 1"
[ "$(visits tides.html)" = 1 ] || fail "the page reached by the link counts $(visits tides.html) visits, not 1"
echo "reading path: titles heard whole, both pages read, one visit each"
