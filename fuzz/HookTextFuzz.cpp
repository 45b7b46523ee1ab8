// The texts the desktop reader takes from other applications against any bytes: the first byte picks the code
// page (a double-byte one, a single-byte one or UTF-8), the rest is a text a hooked application reported. It is
// spelled, read and described character by character through the program's own reading tables, walked by
// character and word, and copied to and from the exchange buffer's code page. Nothing may crash, leak or hang;
// a copy into a buffer stays inside it and ends in a zero there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReadingTables.h"
#include "TovDispatcher.h"
#include "TovExchange.h"

namespace {

std::string Format(UINT id, const std::string& a, const std::string& b) {
  return std::to_string(id) + "(" + a + "|" + b + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const UINT kCodePages[] = {932, 1252, 65001};
  const UINT codePage = kCodePages[data[0] % 3];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Loaded once and kept for the whole run.
  static CReadingTables* tables[3] = {};
  const int which = data[0] % 3;
  if (!tables[which]) {
    tables[which] = new CReadingTables(codePage, 0x411);
    tables[which]->SetStringFormatter(Format);
    tables[which]->LoadReadingTables(ZELORA_FUZZ_TOV_DIR);
  }
  CReadingTables& t = *tables[which];
  t.ReadChar(text);
  t.HasCharReading(text);
  t.ReadCharByChar(text);
  t.SpellWithClassNames(text);
  for (int field : {0, 3, 4}) t.DescribeChar(text, /*readingsOnly=*/field == 3, /*combineReadings=*/field != 4, field);
  t.CharClassOf(t.CharAt(text, 0));

  const int n = static_cast<int>(text.size());
  for (int at = 0, steps = 0; at < n && steps < 4096; ++steps) {
    const int next = tovreview::NextChar(text, at);
    if (next <= at || next > n) __builtin_trap();
    at = next;
  }
  for (int at : {0, n / 2, n}) {
    tovreview::PrevChar(text, at);
    tovreview::IsBlank(text, at);
    tovreview::WordStart(text, at);
    tovreview::NextWord(text, at);
    tovreview::PrevWord(text, at);
    tovreview::WordEnd(text, at);
  }

  const std::string peer = ToPeerCodePage(text, codePage);
  FromPeerCodePage(text, codePage);
  for (size_t room : {size_t{1}, size_t{2}, size_t{3}, size_t{16}}) {
    std::vector<char> buffer(room + 8, 'x');
    CopyMbcsText(peer, buffer.data(), room, codePage);
    bool ended = false;
    for (size_t i = 0; i < room; ++i) ended = ended || buffer[i] == '\0';
    for (size_t i = room; i < buffer.size(); ++i)
      if (buffer[i] != 'x') __builtin_trap();
    if (!ended) __builtin_trap();
  }
  return 0;
}
