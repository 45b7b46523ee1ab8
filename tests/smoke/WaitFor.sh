# Sourced: wait_for SECONDS COMMAND... polls the command until it succeeds, for at most that many seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 5))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}
