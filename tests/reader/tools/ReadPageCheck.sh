#!/usr/bin/env bash
# Runs read-page on a short page in a fresh station (the speech runtime set up and the component registered as
# an installation does) and checks what it gives: speech in the WAV file and cues beside it, the reading
# positions in the order of the text, and the commands after the reading spoken.
# Usage: ReadPageCheck.sh <read-page> <program folder> <page>
set -euo pipefail
readpage=$1 program=$2 page=$3

. "$(dirname "$0")/../../support/ScratchFolder.sh" "$(dirname "$readpage")"
station=$tmp
scratch_stations+=("$station")
export ZELORA_STATION=$station ZELORA_PROGRAM_DIR=$program QT_QPA_PLATFORM=offscreen ZELORA_AUDIO_DEVICE=none
"$program/tts/tsisetup" >/dev/null
"$program/regsvr" /s "$program/OrvDax.so"

fail() { echo "FAIL: $*"; echo "--- output:"; cat "$station/out.txt"; exit 1; }
ZELORA_AUDIO_FILE=$station/page.wav "$readpage" "$page" --then "jump first link; whereami; summary" \
  >"$station/out.txt" || fail "read-page exited with $?"

# The page spoken (a WAV header is 44 bytes; a second of speech is tens of thousands), the heading's cue beside it.
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
[ "$(size "$station/page.wav")" -gt 20000 ] || fail "no speech in page.wav"
[ "$(size "$station/page-2.wav")" -gt 1000 ] || fail "no cue in page-2.wav"

# Every word of the page, in order, each position once, while the page is read; then the jump's position.
words=$(sed -n 's/^pos [0-9]* [0-9]* //p' "$station/out.txt" | tr '\n' ' ')
[ "$words" = "Weather today Sunny and warm in the morning. See the forecast for more. forecast " ] ||
  fail "positions out of text order: $words"

# "End of page." is said when the page's reading has ended: after the last word read, before the commands.
endAt=$(grep -nx "say status End of page." "$station/out.txt" | head -1 | cut -d: -f1)
lastWord=$(grep -n "^pos [0-9]* [0-9]* more\.$" "$station/out.txt" | head -1 | cut -d: -f1)
[ -n "$endAt" ] && [ -n "$lastWord" ] && [ "$endAt" -gt "$lastWord" ] || fail "End of page. said before the reading ended"

# The commands after the reading: the jump gave the link's position above; where-am-I names the link and the
# heading it is under.
grep -qx "say show Link 1 of 1" "$station/out.txt" || fail "whereami not spoken"
grep -qx "Under heading level 1: Weather today" "$station/out.txt" || fail "whereami without the heading"
grep -q "^say show Page summary. Title: Small page. 1 links" "$station/out.txt" || fail "summary not spoken"
echo ok
