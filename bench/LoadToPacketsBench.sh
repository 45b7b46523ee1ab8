#!/usr/bin/env bash
# The main road from a page to its speech, beside the tool a user would pick instead, in one run on the same
# files: the browser control loads the page and OrvDax.so (registered in a fresh station as the README's set-up
# registers it) builds its packets through its COM interfaces (LoadToPacketsBench, one process per page), and
# `lynx -dump` writes the same file's text as a whole process. Run by hand after a build:
#   bench/LoadToPacketsBench.sh [build folder]
#
# Pages: the large pages of Debian's Python manual (python3.11-doc, fetched with `apt-get download` into the
# build folder and unpacked there, never installed) and the benchmarks' generated pages, hostile ones among
# them. lynx is installed with apt when missing. Each page is measured three times and the fastest run of each
# kind is kept.
#
# For each page it prints, as times from Navigate2: NewDocuments, the first play batch, all packets
# (CollectAllAsync to its last batch), the reading process's peak resident memory (whole, and its growth over
# the memory it held before the load: what the page costs, without the libraries every page shares), lynx's
# whole dump, and the goals: first batch no later than lynx's dump, all packets within 1.5x of it, the load's
# peak memory at most 10x the page's bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/${1:-build}
program=$build/zelora
bench=$build/bench/LoadToPacketsBench
runs=3

if [ ! -x "$bench" ] || [ ! -f "$program/OrvDax.so" ]; then echo "no build at $build (run scripts/build)"; exit 1; fi
if ! command -v lynx >/dev/null; then
  echo "Installing lynx"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq lynx >/dev/null || { $sudo apt-get update -qq && $sudo apt-get install -y -qq lynx >/dev/null; }
fi
for tool in lynx /usr/bin/time dpkg-deb; do command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }; done

# The manual's pages, fetched once into the build folder.
manual=$build/bench-pages
doc=$manual/root/usr/share/doc/python3.11/html
if [ ! -f "$doc/contents.html" ]; then
  mkdir -p "$manual"
  (cd "$manual" && { ls python3.11-doc_*.deb >/dev/null 2>&1 || apt-get download python3.11-doc; })
  dpkg-deb -x "$(find "$manual" -maxdepth 1 -name 'python3.11-doc_*.deb' | head -n 1)" "$manual/root"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ZELORA_STATION=$tmp/station QT_QPA_PLATFORM=offscreen
"$program/regsvr" /s "$program/OrvDax.so"
"$bench" --pages "$tmp/pages"

pages=("$doc/contents.html" "$doc/genindex-all.html" "$doc/library/os.html" "$doc/library/stdtypes.html"
       "$tmp/pages/document.html" "$tmp/pages/ordinary.html" "$tmp/pages/table.html"
       "$tmp/pages/huge-bytes.html" "$tmp/pages/huge-paragraph.html" "$tmp/pages/huge-table.html"
       "$tmp/pages/huge-entities.html")

# The fastest of the runs of each measure (times in ms, memory in kB): "new first all growth lynx peak ...".
measure() {
  local page=$1 line lynx start
  : >"$tmp/runs"
  for _ in $(seq 1 $runs); do
    line=$("$bench" "$page") || { echo "LoadToPacketsBench failed on $page" >&2; return 1; }
    start=$(date +%s%N)
    lynx -dump -force_html "$page" >/dev/null
    lynx=$((($(date +%s%N) - start) / 1000000))
    # shellcheck disable=SC2086
    set -- $line
    echo "$1 $2 $3 $(($5 - $4)) $lynx $5 $6 $7 $8 $9" >>"$tmp/runs"
  done
  # The digests of what was said must be the same in every run.
  [ "$(cut -d' ' -f7- "$tmp/runs" | sort -u | wc -l)" -eq 1 ] || { echo "runs of $page said different things" >&2; return 1; }
  awk 'NR == 1 { for (i = 1; i <= 6; i++) m[i] = $i }
       { for (i = 1; i <= 6; i++) if ($i < m[i]) m[i] = $i; rest = $7 " " $8 " " $9 " " $10 }
       END { print m[1], m[2], m[3], m[4], m[5], m[6], rest }' "$tmp/runs"
}

printf '%-18s %8s %9s %9s %9s %8s %8s %8s | %-9s %-9s %-8s\n' page bytes "new docs" "first" "all" "peak MB" \
  "load MB" "lynx" "first/lx" "all/lx" "mem/page"
missed=0
for page in "${pages[@]}"; do
  bytes=$(stat -c %s "$page")
  read -r new first all peak lynx whole packets characters first_digest all_digest < <(measure "$page")
  read -r rfirst rall rmem verdict < <(awk -v f="$first" -v a="$all" -v l="$lynx" -v p="$peak" -v b="$bytes" 'BEGIN {
    rf = f / l; ra = a / l; rm = p * 1024 / b
    printf "%.2f %.2f %.1f %s\n", rf, ra, rm, (rf <= 1.0 && ra <= 1.5 && rm <= 10) ? "met" : "MISS" }')
  [ "$verdict" = met ] || missed=$((missed + 1))
  printf '%-18s %8d %9.0f %9.0f %9.0f %8.1f %8.1f %8.0f | %-9s %-9s %-8s %s  (%d packets, %d characters, %s %s)\n' \
    "$(basename "$page")" "$bytes" "$new" "$first" "$all" "$(awk -v p="$whole" 'BEGIN { print p / 1024 }')" \
    "$(awk -v p="$peak" 'BEGIN { print p / 1024 }')" "$lynx" \
    "$rfirst" "$rall" "$rmem" "$verdict" "$packets" "$characters" "$first_digest" "$all_digest"
done
echo "goals: first batch <= 1.0x lynx -dump, all packets <= 1.5x, the load's peak memory <= 10x the page; missed on $missed page(s)"
