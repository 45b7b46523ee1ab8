#!/usr/bin/env bash
# The synthesis engine on the user's path beside the tools a user would pick instead, in one run on the same
# text: Zelora's runtime speaking through vandesk31 and its built voice (tsisay), espeak-ng and Debian's flite
# (their programs installed with apt when missing). Run by hand after a build: bench/EngineBench.sh [build folder]
#
# For each it measures, from process start as a user would run it:
#   real-time factor  seconds of speech made per second of wall time, 2000 words (process start to end)
#   first audio       wall time to speak the text's first sentence alone (start-up plus the first sentence)
#   peak memory       largest resident set of the 2000-word run
# each the median of several rounds in which the three take turns (ENGINE_BENCH_ROUNDS, default 5)
#   loudness          mean level of the speech's active frames (20 ms frames above -50 dBFS), in dBFS
# and prints the engine's goals as ratios to the others: real-time factor at least flite's, first audio no
# later than flite's, peak memory at most twice flite's, loudness within 2 dB of espeak-ng's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$PWD/$build/zelora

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
for tool in espeak-ng flite /usr/bin/time; do command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }; done
[ -x "$program/tts/tsisay" ] || { echo "no build at $program (run scripts/build)"; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A fresh station with the runtime set up, as the README's set-up leaves it; audio to a file, made as fast as
# it can be made.
export ZELORA_STATION=$tmp/station ZELORA_AUDIO_FILE=$tmp/zelora.wav ZELORA_AUDIO_FAST=1
"$program/tts/tsisetup"

paragraph="The old lighthouse keeper climbed the narrow stairs every evening at dusk. He carried a small lamp, a \
notebook and a thermos of strong tea. From the gallery he could see the harbour, the fishing boats returning \
with their catch, and the long grey line of the breakwater. Some nights the wind was so fierce that the whole \
tower seemed to hum, and he would write down the speed of the gusts and the height of the waves. In the morning \
he walked down to the village, bought fresh bread, and told anyone who asked what the sea had done while they \
slept."
first="The old lighthouse keeper climbed the narrow stairs every evening at dusk."
text=""
words=0
while [ "$words" -lt 2000 ]; do
  text+="$paragraph "
  words=$(wc -w <<<"$text")
done
text=$(tr ' ' '\n' <<<"$text" | head -n 2000 | tr '\n' ' ')
printf '%s\n' "$text" >"$tmp/text.txt"
printf '%s\n' "$first" >"$tmp/first.txt"

# Wall seconds and peak KB of a command: "seconds kb".
measure() {
  /usr/bin/time -f "%e %M" -o "$tmp/time" "$@" >/dev/null 2>"$tmp/stderr" || { cat "$tmp/stderr"; return 1; }
  cat "$tmp/time"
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

# Wall seconds of a command, to the microsecond.
seconds() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v n=$((end - start)) 'BEGIN { printf "%.6f\n", n / 1e9 }'
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# name, command for the whole text (writes $tmp/<name>.wav), command for the first sentence
names=(zelora espeak flite)
# shellcheck disable=SC2016
whole=("ZELORA_AUDIO_FILE=$tmp/zelora.wav '$program/tts/tsisay' \$(cat '$tmp/text.txt')"
       "espeak-ng -f '$tmp/text.txt' -w '$tmp/espeak.wav'"
       "flite -f '$tmp/text.txt' -o '$tmp/flite.wav'")
# shellcheck disable=SC2016
single=("ZELORA_AUDIO_FILE=$tmp/first-zelora.wav '$program/tts/tsisay' \$(cat '$tmp/first.txt')"
        "espeak-ng -f '$tmp/first.txt' -w '$tmp/first-espeak.wav'"
        "flite -f '$tmp/first.txt' -o '$tmp/first-flite.wav'")

# The machine is shared, and its load changes from second to second: the three take turns, round after
# round, and each measure is the median of its rounds, so that every ratio compares runs made side by side.
rounds=${ENGINE_BENCH_ROUNDS:-5}
for ((r = 0; r < rounds; ++r)); do
  for i in 0 1 2; do
    measure bash -c "${whole[$i]}" >>"$tmp/whole-${names[$i]}"
    for _ in 1 2; do seconds "${single[$i]}" >>"$tmp/first-${names[$i]}"; done
  done
done

: >"$tmp/results"
for i in 0 1 2; do
  name=${names[$i]}
  t=$(awk '{ print $1 }' "$tmp/whole-$name" | median)
  m=$(awk '{ print $2 }' "$tmp/whole-$name" | median)
  f=$(median <"$tmp/first-$name")
  read -r s db < <(audio "$tmp/$name.wav")
  echo "$name $t $m $s $db $f" >>"$tmp/results"
  printf '%-10s real-time factor %7.1f   first audio %6.0f ms   peak memory %6.1f MB   loudness %6.1f dBFS\n' \
    "$name" "$(awk -v s="$s" -v t="$t" 'BEGIN { print (t > 0 ? s / t : 0) }')" "$(awk -v f="$f" 'BEGIN { print f * 1000 }')" \
    "$(awk -v m="$m" 'BEGIN { print m / 1024 }')" "$db"
done
grep -q "^plug-in vandesk31" <("$program/tts/tsisay" "Hello.") || echo "note: tsisay did not speak through vandesk31"

awk '
  { t[$1] = $2; m[$1] = $3; s[$1] = $4; db[$1] = $5; f[$1] = $6 }
  function goal(what, ok, text) { printf "%-4s %s: %s\n", ok ? "met" : "MISS", what, text }
  END {
    rz = s["zelora"] / t["zelora"]; rf = s["flite"] / t["flite"]
    goal("real-time factor", rz >= rf, sprintf("%.2f x flite'"'"'s", rz / rf))
    goal("first audio", f["zelora"] <= f["flite"], sprintf("%.2f x flite'"'"'s", f["zelora"] / f["flite"]))
    goal("peak memory", m["zelora"] <= 2 * m["flite"], sprintf("%.2f x flite'"'"'s", m["zelora"] / m["flite"]))
    d = db["zelora"] - db["espeak"]
    goal("loudness", d <= 2 && d >= -2, sprintf("%+.1f dB from espeak-ng'"'"'s", d))
  }' "$tmp/results"
