# Sourced by the smoke scripts of the desktop reader, from the top of the checkout, with the script's arguments:
# the script runs again inside a private X server and session bus with a fresh home (FreshHome.sh), and there
# gets the helpers below. Skipped (exit 77) without xvfb-run or dbus-run-session.
#   top, tests, prog   the checkout, the test programs (build/tests) and the program folder (build/zelora)
#   tmp                the fresh home's scratch folder; "$tmp/elsewhere" is the current folder programs start from
#   pids               the processes the script started, killed at exit with the bridges of this session
top=$PWD
tests=$top/build/tests
prog=$top/build/zelora

if [ "${1:-}" != "--inside" ]; then
  for tool in xvfb-run dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "desktop reader: $tool is not installed"; exit 77; }
  done
  . tests/smoke/FreshHome.sh
  mkdir -p "$tmp/elsewhere"
  status=0
  xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" --inside "$tmp" &
  runner=$!
  wait "$runner" || status=$?
  runner=""
  exit "$status"
fi

tmp=$2
pids=()
# The bridges running in this session (theirs is this bus), one line each: the bridge's pid and its
# application's.
session_bridges() {
  local pid bridge
  bridge=$(readlink -f "$prog/zelatspi")
  for pid in $(pgrep -u "$(id -u)" -x zelatspi); do
    [ "$(readlink -f /proc/"$pid"/exe 2>/dev/null)" = "$bridge" ] || continue
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; then
      echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | sed -nE 's/.*--pid ([0-9]+).*/\1/p')"
    fi
  done
}
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for pid in $(session_bridges | cut -d' ' -f1); do kill -9 "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() {
  echo "desktop reader: $*"
  echo "--- the reader's text box:"; "$tests/tovtext" || true; echo
  for f in "$tmp"/*.txt; do [ -f "$f" ] && { echo "--- $f:"; cat "$f"; }; done
  exit 1
}
. "$top/tests/smoke/WaitFor.sh"
box_holds() { "$tests/tovtext" 2>/dev/null | grep -qF "$1"; }
reader_runs() { "$tests/tovtext" >/dev/null 2>&1; }
reader_gone() { ! reader_runs; }
. "$top/tests/smoke/Recordings.sh"
wav_of() { recording_of "$1" "$tmp"; }
heard() { [ "$(loud_samples "$1")" -ge "$2" ]; }
# The speech's transcript (beside the recording): its length in lines, and whether a text was said after line $1,
# the voice's commands before it left aside.
said_lines() { wc -l <"$tmp/speech.txt" 2>/dev/null || echo 0; }
said_since() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//; s/ +$//' |
    grep -qxF "$2"
}
# Whether a text after line $1 was heard to its end.
heard_since() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -nE 's/^heard: (`[a-z]+[0-9]*)*//p' | sed -E 's/ +$//' |
    grep -qxF "$2"
}
# Whether a text heard to its end after line $1 holds $2; whether anything was said after line $1.
heard_within() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -nE 's/^heard: (`[a-z]+[0-9]*)*//p' | grep -qF "$2"
}
said_more() { [ "$(said_lines)" -gt "$1" ]; }
size_of() { stat -c %s "$1"; }
