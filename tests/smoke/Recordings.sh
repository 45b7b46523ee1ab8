# The speech recordings of a run (sourced by the smoke scripts). Each program that speaks writes the WAV file
# that ZELORA_AUDIO_FILE names, or "<name>-2.wav" and so on when another program writes it already.

# The recording that process $1 writes, among the files "speech*.wav" of folder $2.
recording_of() {
  local link
  for link in /proc/"$1"/fd/*; do
    case "$(readlink "$link" 2>/dev/null)" in "$2"/speech*.wav) readlink "$link"; return 0 ;; esac
  done
  return 1
}

# Samples louder than a whisper in the recordings given (16-bit mono after the 44-byte header); 0 when none
# of them exists yet.
loud_samples() {
  local f
  for f in "$@"; do
    if [ -f "$f" ]; then od -An -v -t d2 -j 44 "$f"; fi
  done | tr -s ' ' '\n' |
    awk '$1 > 500 || $1 < -500 { n++ } END { print n + 0 }'
}
