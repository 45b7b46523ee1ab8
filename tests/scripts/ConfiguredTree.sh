#!/usr/bin/env bash
# scripts/build against a stand-in of cmake, in a copy of the checkout's scripts: a tree configured by the same
# command before is built without being configured again (scripts/run builds at every start); a new command, a
# cache changed since, a cache gone or a configure that failed configure it again.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/top/scripts" "$tmp/bin"
cp "$top/scripts/build" "$tmp/top/scripts/"
# cmake -S . -B DIR ...: writes DIR/CMakeCache.txt (fails while $STANDINS/broken exists); every call is logged by
# its first words.
cat >"$tmp/bin/cmake" <<'STANDIN'
#!/usr/bin/env bash
echo "$1 ${4:-$2}" >>"$STANDINS/cmake.log"
if [ "$1" = -S ]; then
  [ ! -e "$STANDINS/broken" ] || exit 1
  mkdir -p "$4"
  echo "CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/c++" >"$4/CMakeCache.txt"
fi
STANDIN
chmod +x "$tmp/bin/cmake"
export STANDINS=$tmp PATH=$tmp/bin:$PATH
unset CCACHE_DIR

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# build WHAT EXPECTED [ARGS...]: scripts/build with ARGS, from another folder; the cmake calls it made must be
# EXPECTED ("configure build" or "build").
build() {
  local what=$1 expected=$2 calls
  shift 2
  rm -f "$tmp/cmake.log"
  (cd / && "$tmp/top/scripts/build" "$@") >"$tmp/out.txt" 2>&1 || true
  calls=$(sed 's/^-S .*/configure/; s/^--build .*/build/' "$tmp/cmake.log" 2>/dev/null | tr '\n' ' ')
  [ "${calls% }" = "$expected" ] || fail "$what: cmake was run for '${calls% }', not '$expected'"
}

build "a new tree" "configure build"
build "the same tree again" "build"
build "the same tree a third time" "build"
build "a tree given the unit tests" "configure build" --with-unit-tests
build "that tree again" "build" --with-unit-tests
build "another tree" "configure build" --without-unit-tests "$tmp/top/other"
build "the first tree once more" "configure build"
touch -d '+2 seconds' "$tmp/top/build/CMakeCache.txt"
build "a tree whose cache changed since" "configure build"
build "that tree again" "build"
rm "$tmp/top/build/CMakeCache.txt"
build "a tree without its cache" "configure build"
touch "$tmp/broken"
build "a tree whose configure fails" "configure" --without-unit-tests
rm "$tmp/broken"
build "that tree once its configure works" "configure build" --without-unit-tests
build "that tree again" "build" --without-unit-tests
[ "$failures" -eq 0 ] || exit 1
