#!/usr/bin/env bash
# The synthesis engine on the user's path beside the tools a user would pick instead, in one run on the same
# texts: Zelora's runtime speaking through vandesk31 and its built voice (tsisay), espeak-ng and Debian's flite
# (their programs installed with apt when missing). Run by hand after a build: bench/EngineBench.sh [build folder]
#
# Texts: the first sentence alone, the first 50, 200 and 2000 words of a story, and its 2000 words run on
# without a sentence end. For each tool and text it measures, from process start as a user would run it, to a
# WAV file in the same folder (build/bench/EngineBench --run):
#   first audio       wall time to the first samples ready to be heard (the runtime's audio stamp; for the
#                     others, when their WAV file first holds samples: both write it as they go)
#   real-time factor  seconds of speech made per second of wall time (process start to end)
#   wall and CPU      the wall time, and the processor time of all the program's threads together (user and
#                     system): the CPU time hardly depends on the machine's load, so it shows whether a ratio
#                     of wall times comes from the programs or from the load
#   peak memory       largest resident set of the 2000-word run
#   loudness          mean level of the speech's active frames (20 ms frames above -50 dBFS), in dBFS
# The machine may be shared and its load changes from second to second: after one run of each tool that warms
# the file cache, the tools take turns on each text, round after round (ENGINE_BENCH_ROUNDS, default 9), in an
# order reversed every other round, so that no tool always runs just after the same other one. Each measure is
# the median of its rounds, and each ratio the median of the ratios of the runs made side by side in one round.
# flite's own voice speaks at 8 kHz, where the engine and espeak-ng speak at 22.05 kHz: flite's 16 kHz voice made
# from the same diphone recordings as the engine's voice ("flite16") is measured beside it for comparison; the
# goals are against flite as a user runs it. The speech's length differs from tool to tool (seconds of speech
# are in the table): the real-time factor counts each tool's own seconds.
# It prints the engine's goals as ratios to the others: first audio no later than flite's on every text,
# real-time factor at least flite's on 50, 200 and 2000 words, peak memory at most twice flite's, loudness
# within 2 dB of espeak-ng's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$PWD/$build/zelora
bench=$PWD/$build/bench/EngineBench

missing=()
command -v flite >/dev/null || missing+=(flite)
command -v espeak-ng >/dev/null || missing+=(espeak-ng)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null ||
    { $sudo apt-get update -qq && $sudo apt-get install -y -qq "${missing[@]}" >/dev/null; }
fi
for tool in espeak-ng flite; do command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }; done
if [ ! -x "$program/tts/tsisay" ] || [ ! -x "$bench" ]; then echo "no build at $build (run scripts/build)"; exit 1; fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A fresh station with the runtime set up, as the README's set-up leaves it; audio to a file, made as fast as
# it can be made.
export ZELORA_STATION=$tmp/station ZELORA_AUDIO_FAST=1
"$program/tts/tsisetup"

paragraph="The old lighthouse keeper climbed the narrow stairs every evening at dusk. He carried a small lamp, a \
notebook and a thermos of strong tea. From the gallery he could see the harbour, the fishing boats returning \
with their catch, and the long grey line of the breakwater. Some nights the wind was so fierce that the whole \
tower seemed to hum, and he would write down the speed of the gusts and the height of the waves. In the morning \
he walked down to the village, bought fresh bread, and told anyone who asked what the sea had done while they \
slept."
story=""
while [ "$(wc -w <<<"$story")" -lt 2000 ]; do story+="$paragraph "; done
# The first n words of the story.
# (awk reads all of it: a reader that stops early would end the script under pipefail.)
words() { awk -v n="$1" '{ for (i = 1; i <= NF && c < n; i++) out = out (c++ ? " " : "") $i } END { print out }' <<<"$story"; }
texts=(sentence 50 200 2000 runon)
labels=("a sentence" "50 words" "200 words" "2000 words" "run-on")
printf '%s\n' "The old lighthouse keeper climbed the narrow stairs every evening at dusk." >"$tmp/sentence.txt"
for n in 50 200 2000; do words "$n" >"$tmp/$n.txt"; done
tr -d '.' <"$tmp/2000.txt" >"$tmp/runon.txt"

# "<first audio s> <wall s> <peak kB> <cpu s>" of one tool on one text; its audio goes to $tmp/<tool>-<text>.wav.
run() {
  local tool=$1 text=$2 wav=$tmp/$1-$2.wav
  case $tool in
    zelora)
      # shellcheck disable=SC2046
      ZELORA_AUDIO_FILE=$wav "$bench" --run "$wav" "$tmp/stamp" -- "$program/tts/tsisay" $(cat "$tmp/$text.txt") ;;
    espeak) "$bench" --run "$wav" -- espeak-ng -f "$tmp/$text.txt" -w "$wav" ;;
    flite) "$bench" --run "$wav" -- flite -f "$tmp/$text.txt" -o "$wav" ;;
    flite16) "$bench" --run "$wav" -- flite -voice kal16 -f "$tmp/$text.txt" -o "$wav" ;;
  esac
}

# Seconds of audio in a WAV file and the mean level of its active frames in dBFS: "seconds dbfs".
audio() {
  local rate channels
  rate=$(od -An -t u4 -j 24 -N 4 "$1" | tr -d ' ')
  channels=$(od -An -t u2 -j 22 -N 2 "$1" | tr -d ' ')
  od -An -v -t d2 -j 44 -w2 "$1" | awk -v rate="$rate" -v ch="$channels" '
    { s = $1 * $1; sum += s; n++; frame += s; if (n % int(rate * ch / 50) == 0) { check() } }
    function check(  db) { db = 10 * log(frame / (rate * ch / 50) / 32768 / 32768 + 1e-12) / log(10);
      if (db > -50) { active += frame; frames++ } frame = 0 }
    END { printf "%.2f %.2f\n", n / rate / ch, frames ? 10 * log(active / (frames * rate * ch / 50) / 32768 / 32768) / log(10) : -99 }'
}

# The tools take turns, round after round (see the top of this file); the runs of a tool on a text are its
# file's lines, in the order of the rounds.
tools=(zelora espeak flite flite16)
rounds=${ENGINE_BENCH_ROUNDS:-9}
for tool in "${tools[@]}"; do run "$tool" sentence >/dev/null; done
for ((r = 0; r < rounds; ++r)); do
  order=("${tools[@]}")
  if ((r % 2)); then order=(flite16 flite espeak zelora); fi
  for text in "${texts[@]}"; do
    for tool in "${order[@]}"; do run "$tool" "$text" >>"$tmp/runs-$tool-$text"; done
  done
done

# One line a run: "tool text round first wall peak cpu", then one line a tool and text: "audio tool text seconds
# dbfs".
: >"$tmp/results"
for text in "${texts[@]}"; do
  for tool in "${tools[@]}"; do
    awk -v tool="$tool" -v text="$text" '{ print tool, text, NR, $0 }' "$tmp/runs-$tool-$text" >>"$tmp/results"
    echo "audio $tool $text $(audio "$tmp/$tool-$text.wav")" >>"$tmp/results"
  done
done
grep -q "^plug-in vandesk31" <("$program/tts/tsisay" "Hello.") || echo "note: tsisay did not speak through vandesk31"

awk -v texts="${texts[*]}" -v labels="$(IFS='|'; echo "${labels[*]}")" '
  $1 == "audio" { s[$2, $3] = $4; db[$2, $3] = $5; next }
  { n = ++runs[$1, $2]; f[$1, $2, n] = $4; t[$1, $2, n] = $5; m[$1, $2, n] = $6; c[$1, $2, n] = $7 }
  function sort(a, k,   i, j, v) { for (i = 2; i <= k; i++) { v = a[i]; for (j = i - 1; j > 0 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v } }
  function middle(a, k) { sort(a, k); return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
  # The median of a measure of a tool on a text over its rounds.
  function med(what, tool, text,   i, k, a) {
    k = runs[tool, text]
    for (i = 1; i <= k; i++) a[i] = what == "f" ? f[tool, text, i] : what == "t" ? t[tool, text, i] : what == "m" ? m[tool, text, i] : c[tool, text, i]
    return middle(a, k)
  }
  # The median over the rounds of the ratio of one tool to another in the same round (of the real-time factor
  # for "rtf": each counted with its own seconds of speech).
  function ratio(what, tool, other, text,   i, k, a, x, y) {
    k = runs[tool, text] < runs[other, text] ? runs[tool, text] : runs[other, text]
    for (i = 1; i <= k; i++) {
      if (what == "rtf") { x = s[tool, text] / t[tool, text, i]; y = s[other, text] / t[other, text, i] }
      else if (what == "f") { x = f[tool, text, i]; y = f[other, text, i] }
      else if (what == "t") { x = t[tool, text, i]; y = t[other, text, i] }
      else { x = c[tool, text, i]; y = c[other, text, i] }
      a[i] = y > 0 ? x / y : 0
    }
    return middle(a, k)
  }
  function rtf(tool, text,   w) { w = med("t", tool, text); return w > 0 ? s[tool, text] / w : 0 }
  function goal(what, ok, text) { printf "%-4s %s: %s\n", ok ? "met" : "MISS", what, text }
  END {
    n = split(texts, id, " "); split(labels, label, "|")
    printf "%-11s %28s   %28s   %s\n", "", "first audio (ms)", "real-time factor", "seconds of speech"
    printf "%-11s %7s %7s %7s %6s   %7s %7s %7s %6s   %6s %6s %6s\n", "text", "zelora", "espeak", "flite", "z/fl", "zelora",
      "espeak", "flite", "z/fl", "zelora", "espeak", "flite"
    for (i = 1; i <= n; i++) {
      x = id[i]
      printf "%-11s %7.0f %7.0f %7.0f %6.2f   %7.1f %7.1f %7.1f %6.2f   %6.1f %6.1f %6.1f\n", label[i],
        1000 * med("f", "zelora", x), 1000 * med("f", "espeak", x), 1000 * med("f", "flite", x),
        ratio("f", "zelora", "flite", x), rtf("zelora", x), rtf("espeak", x), rtf("flite", x),
        ratio("rtf", "zelora", "flite", x), s["zelora", x], s["espeak", x], s["flite", x]
    }
    printf "\n%-11s %34s   %34s\n", "", "wall (ms)", "CPU, all threads (ms)"
    printf "%-11s %7s %7s %7s %5s %5s   %7s %7s %7s %5s %5s\n", "text", "zelora", "flite", "flite16", "z/fl", "z/f16",
      "zelora", "flite", "flite16", "z/fl", "z/f16"
    for (i = 1; i <= n; i++) {
      x = id[i]
      printf "%-11s %7.0f %7.0f %7.0f %5.2f %5.2f   %7.0f %7.0f %7.0f %5.2f %5.2f\n", label[i],
        1000 * med("t", "zelora", x), 1000 * med("t", "flite", x), 1000 * med("t", "flite16", x),
        ratio("t", "zelora", "flite", x), ratio("t", "zelora", "flite16", x),
        1000 * med("c", "zelora", x), 1000 * med("c", "flite", x), 1000 * med("c", "flite16", x),
        ratio("c", "zelora", "flite", x), ratio("c", "zelora", "flite16", x)
    }
    printf "(medians of %d rounds; ratios are medians of the ratios within a round)\n", runs["zelora", id[1]]
    printf "peak memory (2000 words): zelora %.1f MB, espeak-ng %.1f MB, flite %.1f MB\n", med("m", "zelora", "2000") / 1024,
      med("m", "espeak", "2000") / 1024, med("m", "flite", "2000") / 1024
    printf "loudness (2000 words): zelora %.1f dBFS, espeak-ng %.1f dBFS, flite %.1f dBFS\n", db["zelora", "2000"],
      db["espeak", "2000"], db["flite", "2000"]
    for (i = 1; i <= n; i++) {
      x = id[i]
      r = ratio("f", "zelora", "flite", x)
      goal("first audio, " label[i], r <= 1, sprintf("%.2f x flite'"'"'s", r))
    }
    for (i = 1; i <= n; i++) {
      x = id[i]
      if (x != "50" && x != "200" && x != "2000") continue
      r = ratio("rtf", "zelora", "flite", x)
      goal("real-time factor, " label[i], r >= 1, sprintf("%.2f x flite'"'"'s", r))
    }
    r = med("m", "zelora", "2000") / med("m", "flite", "2000")
    goal("peak memory", r <= 2, sprintf("%.2f x flite'"'"'s", r))
    d = db["zelora", "2000"] - db["espeak", "2000"]
    goal("loudness", d <= 2 && d >= -2, sprintf("%+.1f dB from espeak-ng'"'"'s", d))
  }' "$tmp/results"
