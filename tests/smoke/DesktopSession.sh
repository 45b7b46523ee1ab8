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
# The command of the reader's menu entry (scripts/install writes it), started from another folder, with the words
# given; $reader is its pid.
start_reader() {
  (cd "$tmp/elsewhere" && exec "$prog/tov/tov" "$@") >>"$tmp/reader.txt" 2>&1 &
  reader=$!
  pids+=("$reader")
  wait_for 60 reader_runs || fail "the reader did not start"
}
# The window manager (openbox) and the reader, started as a desktop session starts them; once the reader has said
# which of its keys openbox holds, the window manager is up.
start_desktop() {
  openbox >"$tmp/openbox.txt" 2>&1 &
  pids+=($!)
  start_reader
  wait_for 30 said_since 0 "The desktop uses these keys of Varnook for itself: Ctrl+Alt+Left, Ctrl+Alt+Right. Change them in the desktop's keyboard settings." ||
    fail "the reader did not say which of its keys the desktop keeps"
}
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
# Whether a text after line $1 was heard to its end. The voice's commands before it (`vs55) run into it: a text
# that begins with a digit ("03") is told from them by taking it from the line's end, what stands before it being
# commands alone.
heard_since() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | want=$2 awk '
    /^heard: / {
      line = substr($0, 8); sub(/ +$/, "", line); n = length(line) - length(ENVIRON["want"])
      if (n >= 0 && substr(line, n + 1) == ENVIRON["want"] && substr(line, 1, n) ~ /^(`[a-z]+[0-9]*)*$/) {
        found = 1; exit
      }
    }
    END { exit !found }'
}
# Whether a text heard to its end after line $1 holds $2; whether anything was said after line $1.
heard_within() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -nE 's/^heard: (`[a-z]+[0-9]*)*//p' | grep -qF "$2"
}
said_more() { [ "$(said_lines)" -gt "$1" ]; }
# Whether a text holding $2 was said (heard or cut) after line $1.
said_within() {
  tail -n +"$(($1 + 1))" "$tmp/speech.txt" 2>/dev/null | sed -E 's/^(heard|cut|said): (`[a-z]+[0-9]*)*//' | grep -qF "$2"
}
# Types the keys $1 (at a person's pace where keys_pace is set: Qt holds each key until the accessibility registry
# answers) and waits for the text $2 to be heard whole, or fails saying $3.
hears() {
  local from how=type
  [ -z "${keys_pace:-}" ] || how=pace
  from=$(said_lines)
  "$tests/xkeys" "$how" $1 || fail "the keys $1 could not be typed"
  wait_for 10 heard_since "$from" "$2" || fail "$3"
}
# Types the keys $1 and waits (at most $4 seconds, 10 unless given) for a text holding $2 to be said, or fails
# saying $3; heard_from is left at the line the keys were typed after, for the checks that follow.
keys_say() {
  heard_from=$(said_lines)
  "$tests/xkeys" type $1 || fail "the keys $1 could not be typed"
  wait_for "${4:-10}" said_within "$heard_from" "$2" || fail "$3"
}
# Waits until the speech has said nothing new for a second and a half (polled, at most 10 seconds).
quiet() {
  local lines last=-1 still=0
  for _ in $(seq 1 50); do
    lines=$(said_lines)
    if [ "$lines" = "$last" ]; then still=$((still + 1)); else still=0 last=$lines; fi
    [ "$still" -ge 8 ] && return
    sleep 0.2
  done
}
size_of() { stat -c %s "$1"; }
# Starts the Qt test program (build/tests/qtviews) on its tab $1 and waits for the reading $2 of its window, or
# fails saying $3; $views is its pid, and what it prints goes to $tmp/views.txt. views_done ends it, once quiet.
views_on() {
  local from
  from=$(said_lines)
  "$tests/qtviews" "$1" >"$tmp/views.txt" 2>&1 &
  views=$!
  pids+=("$views")
  wait_for 30 heard_since "$from" "$2" || fail "$3"
}
views_done() {
  kill "$views" || fail "the Qt program ended before its time"
  wait "$views" 2>/dev/null || true
  quiet
}
