#!/usr/bin/env bash
# The synthesis engine on the user's path beside the tools a user would pick instead, in one run on the same
# texts: Zelora's runtime speaking through vandesk31 and its built voice (tsisay), espeak-ng and Debian's flite
# (their programs installed with apt when missing). Run by hand after a build: bench/EngineBench.sh [build folder]
#
# Texts: the first sentence alone, the first 50, 200 and 2000 words of a story, and its 2000 words run on
# without a sentence end. For each tool and text it measures, from process start as a user would run it
# (build/bench/EngineBench --run):
#   first audio       wall time to the first samples ready to be heard (the runtime's audio stamp; for the
#                     others, when their WAV file first holds samples: both write it as they go)
#   real-time factor  seconds of speech made per second of wall time (process start to end)
#   peak memory       largest resident set of the 2000-word run
# each the median of several rounds in which the three take turns (ENGINE_BENCH_ROUNDS, default 5)
#   loudness          mean level of the speech's active frames (20 ms frames above -50 dBFS), in dBFS
# and prints the engine's goals as ratios to the others: first audio no later than flite's on every text,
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

# "<first audio s> <wall s> <peak kB>" of one tool on one text; its audio goes to $tmp/<tool>-<text>.wav.
run() {
  local tool=$1 text=$2 wav=$tmp/$1-$2.wav
  case $tool in
    zelora)
      # shellcheck disable=SC2046
      ZELORA_AUDIO_FILE=$wav "$bench" --run "$wav" "$tmp/stamp" -- "$program/tts/tsisay" $(cat "$tmp/$text.txt") ;;
    espeak) "$bench" --run "$wav" -- espeak-ng -f "$tmp/$text.txt" -w "$wav" ;;
    flite) "$bench" --run "$wav" -- flite -f "$tmp/$text.txt" -o "$wav" ;;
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

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The machine is shared, and its load changes from second to second: the three take turns on each text, round
# after round, and each measure is the median of its rounds, so that every ratio compares runs made side by side.
tools=(zelora espeak flite)
rounds=${ENGINE_BENCH_ROUNDS:-5}
for ((r = 0; r < rounds; ++r)); do
  for text in "${texts[@]}"; do
    for tool in "${tools[@]}"; do run "$tool" "$text" >>"$tmp/runs-$tool-$text"; done
  done
done

# One line a tool and text: "tool text first wall peak seconds dbfs".
: >"$tmp/results"
for text in "${texts[@]}"; do
  for tool in "${tools[@]}"; do
    f=$(awk '{ print $1 }' "$tmp/runs-$tool-$text" | median)
    t=$(awk '{ print $2 }' "$tmp/runs-$tool-$text" | median)
    m=$(awk '{ print $3 }' "$tmp/runs-$tool-$text" | median)
    echo "$tool $text $f $t $m $(audio "$tmp/$tool-$text.wav")" >>"$tmp/results"
  done
done
grep -q "^plug-in vandesk31" <("$program/tts/tsisay" "Hello.") || echo "note: tsisay did not speak through vandesk31"

awk -v texts="${texts[*]}" -v labels="$(IFS='|'; echo "${labels[*]}")" '
  { f[$1, $2] = $3; t[$1, $2] = $4; m[$1, $2] = $5; s[$1, $2] = $6; db[$1, $2] = $7 }
  function rtf(tool, text) { return t[tool, text] > 0 ? s[tool, text] / t[tool, text] : 0 }
  function goal(what, ok, text) { printf "%-4s %s: %s\n", ok ? "met" : "MISS", what, text }
  END {
    n = split(texts, id, " "); split(labels, label, "|")
    printf "%-11s %28s   %28s\n", "", "first audio (ms)", "real-time factor"
    printf "%-11s %7s %7s %7s %6s   %7s %7s %7s %6s\n", "text", "zelora", "espeak", "flite", "z/fl", "zelora", "espeak", "flite", "z/fl"
    for (i = 1; i <= n; i++) {
      x = id[i]
      printf "%-11s %7.0f %7.0f %7.0f %6.2f   %7.1f %7.1f %7.1f %6.2f\n", label[i], 1000 * f["zelora", x],
        1000 * f["espeak", x], 1000 * f["flite", x], f["zelora", x] / f["flite", x], rtf("zelora", x),
        rtf("espeak", x), rtf("flite", x), rtf("zelora", x) / rtf("flite", x)
    }
    printf "peak memory (2000 words): zelora %.1f MB, espeak-ng %.1f MB, flite %.1f MB\n", m["zelora", "2000"] / 1024,
      m["espeak", "2000"] / 1024, m["flite", "2000"] / 1024
    printf "loudness (2000 words): zelora %.1f dBFS, espeak-ng %.1f dBFS, flite %.1f dBFS\n", db["zelora", "2000"],
      db["espeak", "2000"], db["flite", "2000"]
    for (i = 1; i <= n; i++) {
      x = id[i]
      goal("first audio, " label[i], f["zelora", x] <= f["flite", x], sprintf("%.2f x flite'"'"'s", f["zelora", x] / f["flite", x]))
    }
    for (i = 1; i <= n; i++) {
      x = id[i]
      if (x != "50" && x != "200" && x != "2000") continue
      goal("real-time factor, " label[i], rtf("zelora", x) >= rtf("flite", x),
           sprintf("%.2f x flite'"'"'s", rtf("zelora", x) / rtf("flite", x)))
    }
    goal("peak memory", m["zelora", "2000"] <= 2 * m["flite", "2000"],
         sprintf("%.2f x flite'"'"'s", m["zelora", "2000"] / m["flite", "2000"]))
    d = db["zelora", "2000"] - db["espeak", "2000"]
    goal("loudness", d <= 2 && d >= -2, sprintf("%+.1f dB from espeak-ng'"'"'s", d))
  }' "$tmp/results"
