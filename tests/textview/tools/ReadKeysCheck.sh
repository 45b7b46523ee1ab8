#!/usr/bin/env bash
# Runs read-keys on a small page in a fresh station (the speech runtime set up and the component registered as an
# installation does) and checks what it gives: speech in the WAV file, the selections' words in the order of the
# page, and the screenshots: with the display classes given colours of their own, the heading, the link and the
# text are each drawn in their class's colour in the text view.
# Usage: ReadKeysCheck.sh <read-keys> <program folder> <page> <class-colours>
set -euo pipefail
readkeys=$1 program=$2 page=$3 colours=$4

. "$(dirname "$0")/../../support/ScratchFolder.sh" "$(dirname "$readkeys")"
station=$tmp
scratch_stations+=("$station")
export ZELORA_STATION=$station ZELORA_PROGRAM_DIR=$program QT_QPA_PLATFORM=offscreen ZELORA_AUDIO_DEVICE=none
export ZELORA_SCREENSHOT_DIR=$station/shots
"$program/tts/tsisetup" >/dev/null
"$program/regsvr" /s "$program/OrvDax.so"
"$colours" set

fail() { echo "FAIL: $*"; echo "--- output:"; cat "$station/out.txt"; exit 1; }
ZELORA_AUDIO_FILE=$station/keys.wav "$readkeys" "$page" "Down Right Ctrl+Right Space" >"$station/out.txt" ||
  fail "read-keys exited with $?"

size() { stat -c %s "$1" 2>/dev/null || echo 0; }
[ "$(size "$station/keys.wav")" -gt 20000 ] || fail "no speech in keys.wav"
[ "$(size "$station/shots/read-keys.png")" -gt 1000 ] || fail "no screenshot"
"$colours" check "$station"/shots/read-keys*.png >"$station/colours.txt" ||
  fail "a display class is not drawn in its colour: $(tr '\n' ' ' <"$station/colours.txt")"

# The words of the selections, in order, each one a word of the page after the one before.
page_words=" $(sed -e 's/<[^>]*>/ /g' -e 's/[.,]//g' "$page" | tr -s ' \n' '  ' | sed 's/^ *//') "
at=0 count=0
while read -r word; do
  [ -n "$word" ] || continue
  rest=${page_words:$at}
  case "$rest" in
    *" $word "*) ;;
    *) fail "selection \"$word\" is not a word of the page after position $at" ;;
  esac
  before=${rest%%" $word "*}
  at=$((at + ${#before}))  # the same word may be selected again
  count=$((count + 1))
done < <(sed -n 's/^sel [0-9]* [0-9]* //p' "$station/out.txt" | tr -d '\r' | awk '{print $1}' | sed 's/[.,]*$//')
[ "$count" -ge 3 ] || fail "only $count selections"
echo ok
