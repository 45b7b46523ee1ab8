#!/usr/bin/env bash
# A person reads pages whose characters lie outside the western code page, as the README starts the browser:
# scripts/run with the page's address, from another folder, in a fresh home, with default settings and no
# variable of ours but the audio file (whose transcript tells what was said). A UTF-8 page (Japanese, Greek,
# Russian, an emoji, mathematical signs, a combining accent, a soft hyphen, a zero-width space) is heard with its
# characters, not question marks; Enter on its link reads a windows-1251 page in Russian.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/smoke/FreshHome.sh
mkdir -p "$tmp/pages"
cp "$top/tests/fixtures/smoke/Characters.html" "$top/tests/fixtures/smoke/Cyrillic.html" "$tmp/pages/"
fail() { echo "page characters: $*"; echo "--- said:"; cat "$said" 2>/dev/null; echo "--- run:"; tail -20 "$tmp/run.txt"; exit 1; }
follow_link Characters.html "Русский link" "Русский текст"

heard() { grep -q "^heard: .*$1" "$said"; }
heard "Characters 日本語" || fail "the page's title was not heard with its characters"
heard "Ελληνικά" || fail "the Greek heading was not heard"
heard "日本語" || fail "the Japanese text was not heard"
heard "😀" || fail "the emoji was not heard"
heard "less than or equal to.*not equal to.*right arrow.*✓" || fail "the signs were not heard"
heard "café and café" || fail "the accented letters were not heard whole"
heard "cooperate and zerowidth" || fail "a soft hyphen or a zero-width space was heard"
heard "Русский link" || fail "the Russian link was not heard"
heard "Русский текст here" || fail "the windows-1251 page was not read"
! grep "^heard: " "$said" | grep -q '?' || fail "a character was said as a question mark"
echo "page characters: every character heard"
