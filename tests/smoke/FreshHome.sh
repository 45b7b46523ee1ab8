# Sourced by the smoke tests from the top of the checkout: a fresh home for one run of the browser as a newcomer
# starts it. Sets `top` and `tmp` (removed at exit with its station's volatile folder: tests/support/
# ScratchFolder.sh), `runner` (the pid of the run started in the background, ended at exit with everything it
# started), and the environment: fresh HOME and XDG folders (the session's runtime folder too, as a desktop
# session has one), none of our variables but the audio file ($tmp/speech.wav), and $BROWSER set, so that the
# browser offers no modal dialog to become the default one.
top=$PWD
. "$top/tests/support/ScratchFolder.sh" "$top/build/tests"
runner=""
before_scratch_removed() {
  if [ -n "$runner" ]; then end_tree "$runner"; fi
}

# The build's compiler cache stays the user's own.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/zelora-ccache}
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
if [ "$XDG_RUNTIME_DIR" != "$tmp/runtime" ]; then
  mkdir -m 0700 "$tmp/runtime"
  export XDG_RUNTIME_DIR=$tmp/runtime
fi
scratch_stations+=("$XDG_CONFIG_HOME/zelora")
unset ZELORA_STATION ZELORA_PROGRAM_DIR QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY ZELORA_AUDIO_DEVICE ZELORA_AUDIO_FAST
export ZELORA_AUDIO_FILE=$tmp/speech.wav
# The value does nothing should anything open an address with it.
export BROWSER=true
