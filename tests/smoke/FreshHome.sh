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

# A person opens a page and follows its link: the browser as scripts/run starts it on file $1 of $tmp/pages, from
# the fresh home, under a private X server; Enter once the words $2 have been heard (the link read), and back once
# the words $3 (an extended expression) have been heard or the run has ended. Sets `said` (the transcript) and
# `runner`; what the run printed goes to $tmp/run.txt.
follow_link() {
  said=$tmp/speech.txt
  cat >"$tmp/session.sh" <<SESSION
#!/usr/bin/env bash
cd "\$HOME"
"$top/scripts/run" "file://$tmp/pages/$1" &
for _ in \$(seq 1 240); do grep -Eq "^heard: .*$2" "$said" 2>/dev/null && break; sleep 0.5; done
sleep 1
"$top/build/tests/xkeys" type Return
wait
SESSION
  chmod +x "$tmp/session.sh"
  xvfb-run -a "$tmp/session.sh" >"$tmp/run.txt" 2>&1 &
  runner=$!
  for _ in $(seq 1 240); do
    grep -Eq "^heard: .*$3" "$said" 2>/dev/null && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.5
  done
}
