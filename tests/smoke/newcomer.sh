#!/usr/bin/env bash
# What a newcomer does on a machine without a desktop: the README's command under xvfb-run with a session bus,
# in a fresh home (fresh station and XDG folders), with the speech recorded to a WAV file that must come to hold
# speech. The browser starts the desktop reader, which reads a Qt program started in the same session: its focus
# moves are shown in the reader's text box and heard in the reader's recording. SIGTERM then ends the browser
# with exit code 0, and the reader with it. Last, the same command without any display says how to start it in
# one line and ends with 1.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/FreshHome.sh

. tests/smoke/Recordings.sh
# The loud samples of every program's recording (which program's is speech.wav depends on which opens its
# stream first).
all_loud_samples() { loud_samples "$tmp"/speech*.wav; }

xvfb-run -a dbus-run-session -- scripts/run >"$tmp/run.txt" 2>&1 &
runner=$!

# Speech: at least a second's worth of loud samples (16 kHz or more), within two minutes.
for _ in $(seq 1 240); do
  [ "$(all_loud_samples)" -ge 16000 ] && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.5
done
if [ "$(all_loud_samples)" -lt 16000 ]; then
  echo "newcomer: no speech was recorded; the run said:"; cat "$tmp/run.txt"; exit 1
fi

# The running process of a program of the build in this fresh home.
running() {
  local exe pid
  exe=$(readlink -f "$top/build/zelora/$1")
  for pid in $(ps -u "$(id -u)" -o pid=); do
    [ "$(readlink -f /proc/"$pid"/exe 2>/dev/null)" = "$exe" ] || continue
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_CONFIG_HOME=$XDG_CONFIG_HOME"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
zel=$(running zel) || { echo "newcomer: the browser is not running"; cat "$tmp/run.txt"; exit 1; }

# The desktop reader the browser started reads a Qt program of the same display and session bus.
reader=""
for _ in $(seq 1 60); do reader=$(running tov/tov) && break; sleep 0.5; done
if [ -z "$reader" ]; then echo "newcomer: the browser did not start the desktop reader"; cat "$tmp/run.txt"; exit 1; fi
session=$(tr '\0' '\n' <"/proc/$zel/environ" | grep -E '^(DISPLAY|XAUTHORITY|DBUS_SESSION_BUS_ADDRESS)=')
# A Qt program looks at the session's accessibility status only when it starts, and in a fresh home nothing but
# the reader turns it on: the program is started once the reader has said a screen reader runs.
for _ in $(seq 1 40); do
  # shellcheck disable=SC2086
  env $session gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Get org.a11y.Status ScreenReaderEnabled 2>/dev/null | grep -q true && break
  sleep 0.5
done
env $session "$top/build/tests/plainqt" >"$tmp/plain.txt" 2>&1 &
plain=$!
shown=""
for _ in $(seq 1 60); do
  shown=$("$top/build/tests/tovtext" 2>/dev/null || true)
  case "$shown" in *Send*) break ;; esac
  sleep 0.5
done
wav=$(recording_of "$reader" "$tmp" || true)
heard=0
for _ in $(seq 1 40); do
  [ -n "$wav" ] && heard=$(loud_samples "$wav")
  [ "$heard" -ge 8000 ] && break
  sleep 0.5
  [ -n "$wav" ] || wav=$(recording_of "$reader" "$tmp" || true)
done
kill "$plain" 2>/dev/null || true
case "$shown" in *Send*) ;; *) echo "newcomer: the desktop reader did not read the Qt program ($shown)"; cat "$tmp/plain.txt"; exit 1 ;; esac
if [ "$heard" -lt 8000 ]; then echo "newcomer: the desktop reader's speech was not heard ($wav)"; exit 1; fi

kill -TERM "$zel"
status=0
wait "$runner" || status=$?
runner=""
if [ "$status" -ne 0 ]; then echo "newcomer: the browser ended with $status"; cat "$tmp/run.txt"; exit 1; fi
for _ in $(seq 1 20); do kill -0 "$reader" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$reader" 2>/dev/null; then echo "newcomer: the desktop reader did not end with the browser"; exit 1; fi

# Without a display.
status=0
scripts/run >"$tmp/nodisplay.txt" 2>&1 || status=$?
if [ "$status" -ne 1 ] || [ "$(wc -l <"$tmp/nodisplay.txt")" -ne 1 ] || ! grep -q "xvfb-run -a scripts/run" "$tmp/nodisplay.txt"; then
  echo "newcomer: without a display scripts/run should say how to start it in one line and end with 1 ($status):"
  cat "$tmp/nodisplay.txt"; exit 1
fi
echo "newcomer: spoke, read a Qt program, ended on SIGTERM with the reader, and explained the missing display"
