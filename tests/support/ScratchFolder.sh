# Sourced by the shell tests: `tmp`, a folder of the test's own, removed when the test ends, however it ends,
# together with what the test's stations keep outside it (a station's volatile folder under /dev/shm is named
# for the station and would outlive it). Usage: `. tests/support/ScratchFolder.sh <test programs folder>`, the
# folder that holds forget_station (build/tests).
#   scratch_stations   the station folders to forget at the end; append those the test's programs use.
#   end_tree PID       ends a process started in the background and everything it started (see below).
#   before_scratch_removed   defined by a test that has more to end first; called at exit before the rest.
# The session's runtime folder ($XDG_RUNTIME_DIR) is one inside `tmp` when the test is given none.
scratch_tools=$1
tmp=$(mktemp -d)
scratch_stations=()
# A desktop session has a runtime folder; without one, Qt makes /tmp/runtime-<user>, which nobody removes.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 0700 "$tmp/runtime"
  export XDG_RUNTIME_DIR=$tmp/runtime
fi

# The processes that $1 started, and those they started, the deepest first.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    descendants "$child"
    echo "$child"
  done
}

# Ends the programs under a process started in the background and waits for it. The X server and the session
# bus of xvfb-run and dbus-run-session are left to their own launchers, which end them and remove their files
# (a socket, an authority folder) as after a normal run once their command has ended; whatever still runs
# after ten seconds is killed.
end_tree() {
  local top=$1 pid
  kill -0 "$top" 2>/dev/null || { wait "$top" 2>/dev/null || true; return 0; }
  for pid in $(descendants "$top"); do
    case "$(cat /proc/"$pid"/comm 2>/dev/null)" in
      Xvfb | xvfb-run | dbus-run-sessio | dbus-daemon | at-spi-bus-laun) ;;
      *) kill "$pid" 2>/dev/null || true ;;
    esac
  done
  for _ in $(seq 1 50); do
    kill -0 "$top" 2>/dev/null || break
    sleep 0.2
  done
  for pid in $(descendants "$top") "$top"; do kill -9 "$pid" 2>/dev/null || true; done
  wait "$top" 2>/dev/null || true
}

remove_scratch() {
  if declare -F before_scratch_removed >/dev/null; then before_scratch_removed || true; fi
  if [ ${#scratch_stations[@]} -gt 0 ]; then
    if [ -x "$scratch_tools/forget_station" ]; then
      "$scratch_tools/forget_station" "${scratch_stations[@]}" || true
    else
      echo "warning: $scratch_tools/forget_station is missing; the stations' volatile folders stay" >&2
    fi
  fi
  rm -rf "$tmp"
}
trap remove_scratch EXIT
