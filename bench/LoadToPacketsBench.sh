#!/usr/bin/env bash
# The main road from a page to its speech, beside the tool a user would pick instead, in one run on the same
# files: the browser control loads the page and OrvDax.so (registered in a fresh station as the README's set-up
# registers it) builds its packets through its COM interfaces (LoadToPacketsBench, one process per page), and
# `lynx -dump` writes the same file's text as a whole process. Run by hand after a build:
#   bench/LoadToPacketsBench.sh [build folder]
#
# Pages: the large pages of Debian's documentation (the Python manual, python3.11-doc; R's manuals, r-doc-html;
# Node's API reference, nodejs-doc; each fetched with `apt-get download` into the build folder and unpacked
# there, never installed) and the benchmarks' generated pages, hostile ones among them. lynx is installed with
# apt when missing. Each page is measured five times, the reader and lynx in turn, and the median run of each
# kind is kept (the machine may be loaded: a median stands for the usual run, where the fastest is luck).
#
# For each page it prints, as times from the reading process's start (as lynx's whole process is timed):
# NewDocuments, the first play batch, all packets (CollectAllAsync to its last batch); the reading process's
# memory: what it held before the page, its whole peak, and the load's growth; lynx's whole dump; and the goals:
# first batch no later than lynx's dump, all packets within 1.5x of it, and memory at most 10x the page's bytes
# (the process's whole peak on pages of 1 MB or more, the load's growth on smaller ones).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/${1:-build}
program=$build/zelora
bench=$build/bench/LoadToPacketsBench
runs=5

if [ ! -x "$bench" ] || [ ! -f "$program/OrvDax.so" ]; then echo "no build at $build (run scripts/build)"; exit 1; fi
if ! command -v lynx >/dev/null; then
  echo "Installing lynx"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq lynx >/dev/null || { $sudo apt-get update -qq && $sudo apt-get install -y -qq lynx >/dev/null; }
fi
for tool in lynx /usr/bin/time dpkg-deb; do command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }; done

# The documentation packages' pages, fetched once into the build folder.
manual=$build/bench-pages
fetch() {
  local package=$1 file=$2
  [ -f "$manual/root/$file" ] && return
  mkdir -p "$manual"
  (cd "$manual" && { ls "${package}"_*.deb >/dev/null 2>&1 || apt-get download "$package"; })
  dpkg-deb -x "$(find "$manual" -maxdepth 1 -name "${package}_*.deb" | head -n 1)" "$manual/root"
}
doc=$manual/root/usr/share/doc/python3.11/html
fetch python3.11-doc usr/share/doc/python3.11/html/contents.html
fetch r-doc-html usr/share/R/doc/manual/R-exts.html
fetch nodejs-doc usr/share/doc/nodejs/api/all.html

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ZELORA_STATION=$tmp/station QT_QPA_PLATFORM=offscreen
"$program/regsvr" /s "$program/OrvDax.so"
"$bench" --pages "$tmp/pages"

pages=("$doc/contents.html" "$doc/genindex-all.html" "$doc/library/os.html" "$doc/library/stdtypes.html"
       "$doc/library/datetime.html" "$manual/root/usr/share/R/doc/manual/R-exts.html"
       "$manual/root/usr/share/doc/nodejs/api/all.html"
       "$tmp/pages/document.html" "$tmp/pages/ordinary.html" "$tmp/pages/table.html"
       "$tmp/pages/huge-bytes.html" "$tmp/pages/huge-paragraph.html" "$tmp/pages/huge-table.html"
       "$tmp/pages/huge-entities.html")

# The median of the runs of each measure (times in ms, memory in kB): "new first all growth lynx peak held ...".
measure() {
  local page=$1 line lynx start
  : >"$tmp/runs"
  for _ in $(seq 1 $runs); do
    line=$("$bench" --started "$(date +%s%N)" "$page") || { echo "LoadToPacketsBench failed on $page" >&2; return 1; }
    start=$(date +%s%N)
    lynx -dump -force_html "$page" >/dev/null
    lynx=$((($(date +%s%N) - start) / 1000000))
    # shellcheck disable=SC2086
    set -- $line
    echo "$1 $2 $3 $(($5 - $4)) $lynx $5 $4 $6 $7 $8 $9" >>"$tmp/runs"
  done
  # The digests of what was said must be the same in every run.
  [ "$(cut -d' ' -f8- "$tmp/runs" | sort -u | wc -l)" -eq 1 ] || { echo "runs of $page said different things" >&2; return 1; }
  local medians=() column
  for column in 1 2 3 4 5 6 7; do
    medians+=("$(cut -d' ' -f"$column" "$tmp/runs" | sort -g | awk '{ v[NR] = $1 }
      END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')")
  done
  echo "${medians[*]} $(head -n 1 "$tmp/runs" | cut -d' ' -f8-)"
}

printf '%-18s %8s %9s %9s %9s %8s %8s %8s %8s | %-9s %-9s %-8s\n' page bytes "new docs" "first" "all" "held MB" \
  "peak MB" "load MB" "lynx" "first/lx" "all/lx" "mem/page"
missed=0
for page in "${pages[@]}"; do
  bytes=$(stat -c %s "$page")
  read -r new first all growth lynx whole held packets characters first_digest all_digest < <(measure "$page")
  # Memory against the page: the whole process's peak on a page of 1 MB or more ("w"), the load's growth below.
  read -r rfirst rall rmem verdict < <(awk -v f="$first" -v a="$all" -v l="$lynx" -v g="$growth" -v w="$whole" \
      -v b="$bytes" 'BEGIN {
    rf = f / l; ra = a / l; big = b >= 1048576; rm = (big ? w : g) * 1024 / b
    printf "%.2f %.2f %.1f%s %s\n", rf, ra, rm, big ? "w" : "", (rf <= 1.0 && ra <= 1.5 && rm <= 10) ? "met" : "MISS" }')
  [ "$verdict" = met ] || missed=$((missed + 1))
  printf '%-18s %8d %9.0f %9.0f %9.0f %8.1f %8.1f %8.1f %8.0f | %-9s %-9s %-8s %s  (%d packets, %d characters, %s %s)\n' \
    "$(basename "$page")" "$bytes" "$new" "$first" "$all" "$(awk -v p="$held" 'BEGIN { print p / 1024 }')" \
    "$(awk -v p="$whole" 'BEGIN { print p / 1024 }')" "$(awk -v p="$growth" 'BEGIN { print p / 1024 }')" "$lynx" \
    "$rfirst" "$rall" "$rmem" "$verdict" "$packets" "$characters" "$first_digest" "$all_digest"
done
echo "goals, from the process's start: first batch <= 1.0x lynx -dump, all packets <= 1.5x, memory <= 10x the page"
echo "(the whole process's peak, w, on pages of 1 MB or more; the load's growth on smaller ones); missed on $missed page(s)"
