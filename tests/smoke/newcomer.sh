#!/usr/bin/env bash
# What a newcomer does on a machine without a desktop: the README's command under xvfb-run, in a fresh home
# (fresh station and XDG folders), with the speech recorded to a WAV file that must come to hold speech; SIGTERM
# then ends the browser with exit code 0. Last, the same command without any display says how to start it in
# one line and ends with 1.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/FreshHome.sh

# Samples of the recording louder than a whisper (16-bit mono after the 44-byte header).
loud_samples() {
  [ -f "$ZELORA_AUDIO_FILE" ] || { echo 0; return; }
  od -An -v -t d2 -j 44 "$ZELORA_AUDIO_FILE" | tr -s ' ' '\n' | awk '$1 > 500 || $1 < -500 { n++ } END { print n + 0 }'
}

xvfb-run -a scripts/run >"$tmp/run.txt" 2>&1 &
runner=$!

# Speech: at least a second's worth of loud samples (16 kHz or more), within two minutes.
for _ in $(seq 1 240); do
  [ "$(loud_samples)" -ge 16000 ] && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.5
done
if [ "$(loud_samples)" -lt 16000 ]; then
  echo "newcomer: no speech was recorded; the run said:"; cat "$tmp/run.txt"; exit 1
fi

# The browser is xvfb-run's child that runs build/zelora/zel.
zel=""
for child in $(ps -o pid= --ppid "$runner"); do
  if [ "$(readlink -f /proc/"$child"/exe 2>/dev/null)" = "$(readlink -f "$top/build/zelora/zel")" ]; then zel=$child; fi
done
if [ -z "$zel" ]; then echo "newcomer: the browser is not running"; cat "$tmp/run.txt"; exit 1; fi
kill -TERM "$zel"
status=0
wait "$runner" || status=$?
runner=""
if [ "$status" -ne 0 ]; then echo "newcomer: the browser ended with $status"; cat "$tmp/run.txt"; exit 1; fi

# Without a display.
status=0
scripts/run >"$tmp/nodisplay.txt" 2>&1 || status=$?
if [ "$status" -ne 1 ] || [ "$(wc -l <"$tmp/nodisplay.txt")" -ne 1 ] || ! grep -q "xvfb-run -a scripts/run" "$tmp/nodisplay.txt"; then
  echo "newcomer: without a display scripts/run should say how to start it in one line and end with 1 ($status):"
  cat "$tmp/nodisplay.txt"; exit 1
fi
echo "newcomer: spoke, ended on SIGTERM, and explained the missing display"
