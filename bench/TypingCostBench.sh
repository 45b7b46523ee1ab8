#!/usr/bin/env bash
# What the desktop reader costs the application a person types into, beside the same typing without the reader,
# in one run: a GTK editor (mousepad) on a small and on a 1 MB document, the same keys typed into it through the
# X server (letters, blanks, Backspace and arrows, 80 ms apart) once with the reader off and once with the
# reader reading it and another application in the background. Run by hand after a build:
#   bench/TypingCostBench.sh [build folder]
#
# It runs in a private X server (Xvfb) with a window manager (openbox) and its own D-Bus session, in a fresh
# home. For each document it prints the processor time (user and system, ms) that the editor spends alone, that
# it spends while read, that its bridge spends, and that the bridge of the application in the background
# spends, and the goal: the editor and its bridge together within 2x the editor alone. The time of each is the
# median of five runs, the runs with and without the reader taking turns, each pair in the other order than the
# pair before (the machine's load varies), with the least and the most of each shown beside it. Only the typing
# is measured: the editor's start and its first work on the document are over (its time has stopped growing)
# before a first round of the keys is typed, unmeasured, to warm the editor and the reader, and then the measured
# rounds. A reader that says less than a text for each key has not read the typing, and misses the goal whatever
# its cost: the lines of its transcript said while the keys are typed are counted, their median shown.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=$(realpath -m -- "${1:-build}")  # absolute, or from the top of the project
program=$build/zelora
xkeys=$build/tests/xkeys
runs=5

if [ "${2:-}" != "--inside" ]; then
  if [ ! -x "$program/tov/tov" ] || [ ! -x "$xkeys" ]; then echo "no build at $build (run scripts/build)"; exit 1; fi
  for tool in xvfb-run dbus-run-session openbox mousepad zenity; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/deps installs it)"; exit 1; }
  done
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  status=0
  xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$build" --inside "$tmp" || status=$?
  exit "$status"
fi

tmp=$3
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
unset ZELORA_STATION QT_QPA_PLATFORM
export ZELORA_AUDIO_FILE=$tmp/speech.wav ZELORA_AUDIO_FAST=1
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
openbox >/dev/null 2>&1 &
pids+=($!)
"$top/scripts/install" "$program" >/dev/null  # as scripts/run installs it in a fresh home

# The documents: a page of prose, and a 1 MB one (lines of 64 characters).
line="The quick brown fox jumps over the lazy dog, then rests a while.."
for _ in $(seq 1 16); do echo "$line"; done >"$tmp/small.txt"
for _ in $(seq 1 16384); do echo "$line"; done >"$tmp/large.txt"
round=(h e l l o space w o r l d space BackSpace Left Right Up Down)
keys=()
for _ in $(seq 1 12); do keys+=("${round[@]}"); done

cpu_ms() {  # user and system time of a process, in ms
  awk -v hz="$(getconf CLK_TCK)" '{ print int(($14 + $15) * 1000 / hz) }' "/proc/$1/stat" 2>/dev/null || echo 0
}
. "$top/tests/smoke/WaitFor.sh"
# Waits (at most $1 seconds) until processes $2... have spent next to nothing for a second.
spent_ms() {
  local total=0 p
  for p in "$@"; do total=$((total + $(cpu_ms "$p"))); done
  echo "$total"
}
quiet() {
  local limit=$1 last now
  shift
  last=$(spent_ms "$@")
  for _ in $(seq 1 "$limit"); do
    sleep 1
    now=$(spent_ms "$@")
    [ $((now - last)) -le 10 ] && return 0
    last=$now
  done
}
bridge_of() {  # the bridge that reads process $1
  local p
  for p in /proc/[0-9]*; do
    # The reader starts it by the path it resolves itself, so only the program's name and its process count.
    [[ "$( (tr '\0' ' ' <"$p/cmdline") 2>/dev/null)" == */zelatspi" --pid $1 " ]] && { basename "$p"; return 0; }
  done
  return 1
}
title_of() { echo "$1 - Mousepad"; }

# The lines of the reader's transcript so far.
said_lines() { if [ -f "$tmp/speech.txt" ]; then wc -l <"$tmp/speech.txt"; else echo 0; fi; }

# One run: the editor on document $1, read or not ($2); prints "editor bridge background" in ms and the lines
# the reader said meanwhile.
run() {
  local doc=$1 read=$2 reader="" other="" editor bridge=0 back=0 before=() after=() said=0
  rm -rf "$XDG_CONFIG_HOME/Mousepad"
  if [ "$read" = yes ]; then
    "$program/tov/tov" >/dev/null 2>&1 &
    reader=$!
    sleep 4
    zenity --text-info --filename="$tmp/small.txt" --title=Background >/dev/null 2>&1 &
    other=$!
  fi
  mousepad "$doc" >/dev/null 2>&1 &
  editor=$!
  wait_for 30 "$xkeys" focus "$(title_of "$doc")" || { echo "the editor did not open" >&2; return 1; }
  if [ "$read" = yes ]; then
    wait_for 30 bridge_of "$editor" || { echo "the editor was not bridged" >&2; return 1; }
    bridge=$(bridge_of "$editor")
    wait_for 30 bridge_of "$other" || { echo "the background application was not bridged" >&2; return 1; }
    back=$(bridge_of "$other")
    "$xkeys" focus "$(title_of "$doc")"
  fi
  quiet 30 "$editor" $bridge $back
  "$xkeys" type ctrl+End "${round[@]}"
  sleep 1
  quiet 10 "$editor" $bridge $back
  said=$(said_lines)
  before=("$(cpu_ms "$editor")" "$(cpu_ms "$bridge")" "$(cpu_ms "$back")")
  "$xkeys" type "${keys[@]}"
  sleep 2
  after=("$(cpu_ms "$editor")" "$(cpu_ms "$bridge")" "$(cpu_ms "$back")")
  said=$(($(said_lines) - said))
  echo "$((after[0] - before[0])) $((after[1] - before[1])) $((after[2] - before[2])) $said"
  "$xkeys" type ctrl+q
  sleep 1
  kill "$editor" 2>/dev/null || true
  wait "$editor" 2>/dev/null || true
  if [ -n "$reader" ]; then
    kill "$other" "$reader" 2>/dev/null || true
    wait "$other" "$reader" 2>/dev/null || true
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : 0 }'; }

printf '%-10s %6s | %10s %10s %10s %10s | %6s | %s\n' document keys "alone ms" "read ms" "bridge ms" "back ms" said \
  "(read+bridge)/alone"
missed=0
for doc in "$tmp/small.txt" "$tmp/large.txt"; do
  : >"$tmp/alone" && : >"$tmp/read"
  for i in $(seq 1 $runs); do
    if [ $((i % 2)) = 1 ]; then
      run "$doc" no >>"$tmp/alone"
      run "$doc" yes >>"$tmp/read"
    else
      run "$doc" yes >>"$tmp/read"
      run "$doc" no >>"$tmp/alone"
    fi
  done
  alone=$(cut -d' ' -f1 "$tmp/alone" | median)
  read_ms=$(cut -d' ' -f1 "$tmp/read" | median)
  bridge=$(cut -d' ' -f2 "$tmp/read" | median)
  back=$(cut -d' ' -f3 "$tmp/read" | median)
  said=$(cut -d' ' -f4 "$tmp/read" | median)
  ratio=$(awk -v a="$alone" -v r="$read_ms" -v b="$bridge" 'BEGIN { printf "%.2f", (r + b) / (a > 0 ? a : 1) }')
  verdict=$(awk -v x="$ratio" 'BEGIN { print x < 2 ? "met" : "MISS" }')
  [ "$said" -ge "${#keys[@]}" ] || verdict="MISS (the keys were not all said)"
  [ "$verdict" = met ] || missed=$((missed + 1))
  printf '%-10s %6d | %10d %10d %10d %10d | %6d | %s %s\n' "$(basename "$doc")" "${#keys[@]}" "$alone" "$read_ms" \
    "$bridge" "$back" "$said" "$ratio" "$verdict"
  range() { sort -n | awk '{ v[NR] = $1 } END { print v[1] "-" v[NR] }'; }
  printf '%-10s %6s   alone %s ms, read %s, bridge %s, read+bridge %s over %d runs\n' "" "" \
    "$(cut -d' ' -f1 "$tmp/alone" | range)" "$(cut -d' ' -f1 "$tmp/read" | range)" \
    "$(cut -d' ' -f2 "$tmp/read" | range)" "$(awk '{ print $1 + $2 }' "$tmp/read" | range)" "$runs"
done
echo "goal: every key said, and the editor and its bridge together under 2x the editor alone; missed on $missed document(s)"
