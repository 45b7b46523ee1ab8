#!/usr/bin/env bash
# scripts/deps against stand-ins of dpkg-query and apt-get, in a copy of the checkout's scripts whose voice data
# is already fetched: on a machine with everything installed it asks dpkg once and installs nothing (scripts/run
# runs it at every start); with packages missing, removed or unknown to dpkg, it installs exactly those.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/top/scripts" "$tmp/top/build/sources/kallpc16k" "$tmp/bin"
cp "$top/scripts/deps" "$tmp/top/scripts/"
touch "$tmp/top/build/sources/kallpc16k/kallpc16k.group" "$tmp/top/build/sources/kallpc16k/copyright"
packages=$(sed -n '/^packages=(/,/^)/p' "$top/scripts/deps" | sed '1s/^packages=(//; $d' | tr -s ' \n' '\n' |
           sed '/^$/d')
[ "$(wc -l <<<"$packages")" -gt 10 ] || { echo "the package list of scripts/deps was not found"; exit 1; }

# dpkg-query -W -f=FORMAT NAMES...: each name with the state $tmp/states gives it ("install ok installed" when
# none), or none at all for a name marked "unknown"; every call is logged.
cat >"$tmp/bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
echo "$*" >>"$STANDINS/dpkg-query.log"
format=${2#-f=}
status=0
for name in "${@:3}"; do
  state=$(sed -n "s/^$name //p" "$STANDINS/states")
  if [ "$state" = unknown ]; then echo "dpkg-query: no packages found matching $name" >&2; status=1; continue; fi
  line=${format//'${Package}'/$name}
  printf "${line//'${Status}'/${state:-install ok installed}}"
done
exit $status
STANDIN
cat >"$tmp/bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
echo "$*" >>"$STANDINS/apt-get.log"
STANDIN
chmod +x "$tmp/bin/dpkg-query" "$tmp/bin/apt-get"
export STANDINS=$tmp PATH=$tmp/bin:$PATH

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# run_deps STATES: scripts/deps with those states (lines "<package> <state>"), its logs afresh.
run_deps() {
  printf '%s' "$1" >"$tmp/states"
  rm -f "$tmp/dpkg-query.log" "$tmp/apt-get.log"
  touch "$tmp/dpkg-query.log" "$tmp/apt-get.log"
  (cd / && "$tmp/top/scripts/deps") >"$tmp/out.txt" 2>&1 || fail "scripts/deps failed: $(cat "$tmp/out.txt")"
}

# Everything installed: one question to dpkg, for every package, and nothing installed.
run_deps ""
[ "$(wc -l <"$tmp/dpkg-query.log")" -eq 1 ] ||
  fail "dpkg was asked $(wc -l <"$tmp/dpkg-query.log") times, not once, on a machine with everything installed"
[ ! -s "$tmp/apt-get.log" ] || fail "with everything installed, apt-get ran: $(cat "$tmp/apt-get.log")"
[ ! -s "$tmp/out.txt" ] || fail "with everything installed, scripts/deps said: $(cat "$tmp/out.txt")"

# Missing, removed with its settings kept, held, and unknown to dpkg: exactly those are installed, in the list's
# order, after one update.
first=$(sed -n 1p <<<"$packages") second=$(sed -n 5p <<<"$packages") third=$(sed -n 9p <<<"$packages")
last=$(tail -n 1 <<<"$packages")
run_deps "$first unknown
$second deinstall ok config-files
$third hold ok half-installed
$last unknown
"
expected="update -qq
install -y -qq --no-install-recommends $first $second $third $last"
[ "$(cat "$tmp/apt-get.log")" = "$expected" ] ||
  fail "apt-get ran with: $(cat "$tmp/apt-get.log"), not: $expected"
grep -qxF "Installing: $first $second $third $last" "$tmp/out.txt" || fail "the missing packages were not named"

[ "$failures" -eq 0 ] || exit 1
