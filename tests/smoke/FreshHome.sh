# Sourced by the smoke tests from the top of the checkout: a fresh home for one run of the browser as a newcomer
# starts it. Sets `top` and `tmp` (removed at exit), `runner` (the pid of the run started in the background,
# whose children go first at exit: xvfb-run waits for its command before it acts on a signal), and the
# environment: fresh HOME and XDG folders, none of our variables but the audio file ($tmp/speech.wav), and
# $BROWSER set, so that the browser offers no modal dialog to become the default one.
top=$PWD
tmp=$(mktemp -d)
runner=""
cleanup() {
  if [ -n "$runner" ] && kill -0 "$runner" 2>/dev/null; then
    for child in $(ps -o pid= --ppid "$runner"); do kill "$child" 2>/dev/null || true; done
    kill "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The build's compiler cache stays the user's own.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/zelora-ccache}
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
unset ZELORA_STATION ZELORA_PROGRAM_DIR QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY ZELORA_AUDIO_DEVICE ZELORA_AUDIO_FAST
export ZELORA_AUDIO_FILE=$tmp/speech.wav
# The value does nothing should anything open an address with it.
export BROWSER=true
