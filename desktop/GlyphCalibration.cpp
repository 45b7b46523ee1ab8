// Glyph calibration against a display-side recorder.
#include "GlyphCalibration.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "TovExchange.h"
#include "TovFiles.h"
#include "win/time.h"
#include "win/text.h"

namespace {

constexpr std::size_t kGlyphLogHeadBytes = 15;   // position, position and the third field
constexpr std::size_t kGlyphLogCellBytes = 5;    // one glyph number and its blank
constexpr std::size_t kGlyphLogThirdField = 10;
constexpr int kGlyphLogNearness = 5;
constexpr DWORD kGlyphRetryPauseMs = 100;
constexpr std::uint64_t kGlyphMaxIndex = 65535;

// Reads a hexadecimal number as "%X" does (leading blanks skipped); false when no digit follows.
bool ScanGlyphHex(const std::string& text, std::size_t* pos, std::uint64_t* value) {
  std::size_t p = *pos;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  std::uint64_t v = 0;
  std::size_t digits = 0;
  for (; p < text.size(); ++p, ++digits) {
    const char c = text[p];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      break;
    }
    v = std::min<std::uint64_t>(v * 16 + static_cast<std::uint64_t>(d), 0xFFFFFFFFull);
  }
  if (digits == 0) return false;
  *pos = p;
  *value = v;
  return true;
}

// The first position ever read from a log in this process.
std::optional<std::pair<std::int64_t, std::int64_t>>& GlyphLogReference() {
  static std::optional<std::pair<std::int64_t, std::int64_t>> reference;
  return reference;
}

std::string PrintableAscii() {
  std::string s;
  for (char c = ' '; c <= '~'; ++c) s += c;
  return s;
}

}  // namespace

CGlyphCalibration::CGlyphCalibration(std::string folder, IGlyphProbe* probe, std::int32_t* calibA,
                                     std::int32_t* calibB, UINT codePage)
    : folder_(std::move(folder)),
      probe_(probe),
      calibA_(calibA),
      calibB_(calibB),
      codePage_(codePage ? codePage : GetACP()),
      sleep_([](DWORD ms) { Sleep(ms); }),
      table_(2 * kTableEntries, '\0') {}

void CGlyphCalibration::ResetReference() { GlyphLogReference().reset(); }

std::string CGlyphCalibration::ReadHookLog(const std::string& path, GlyphLogBounds* bounds) {
  std::string bytes;
  if (!tovfiles::ReadWholeFile(path, &bytes)) return std::string();
  auto& reference = GlyphLogReference();
  std::size_t pos = bytes.find('\n');  // the header line
  while (pos != std::string::npos && pos < bytes.size()) {
    const std::size_t start = pos + 1;
    const std::size_t end = bytes.find('\n', start);
    std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    pos = end;
    const std::size_t cut = line.find_first_of("\r\n");
    if (cut != std::string::npos) line.resize(cut);
    std::size_t at = 0;
    std::uint64_t x = 0, y = 0;
    if (!ScanGlyphHex(line, &at, &x) || !ScanGlyphHex(line, &at, &y)) continue;
    const auto sx = static_cast<std::int64_t>(x), sy = static_cast<std::int64_t>(y);
    if (bounds) {
      bounds->minX = static_cast<int>(std::min<std::int64_t>(bounds->minX, sx));
      bounds->minY = static_cast<int>(std::min<std::int64_t>(bounds->minY, sy));
      bounds->maxX = static_cast<int>(std::max<std::int64_t>(bounds->maxX, std::min<std::int64_t>(sx, 0x7FFFFFFF)));
      bounds->maxY = static_cast<int>(std::max<std::int64_t>(bounds->maxY, std::min<std::int64_t>(sy, 0x7FFFFFFF)));
    }
    if (!reference) reference = std::make_pair(sx, sy);
    if (std::llabs(sx - reference->first) <= kGlyphLogNearness && std::llabs(sy - reference->second) <= kGlyphLogNearness) {
      return line;
    }
  }
  return std::string();
}

std::string CGlyphCalibration::Record(const std::string& line, int weight) {
  probe_->StartRecording();
  probe_->Draw(line, weight);
  probe_->StopRecording();
  return ReadHookLog(folder_ + "/hooks.txt", &bounds_);
}

void CGlyphCalibration::Pair(const std::string& line, const std::string& log, int weight) {
  std::size_t cell = kGlyphLogHeadBytes;
  for (std::size_t pos = 0; pos < line.size(); cell += kGlyphLogCellBytes) {
    const std::size_t n = MbcsCharLength(line, pos, codePage_);
    std::size_t at = cell;
    std::uint64_t glyph = 0;
    if (cell >= log.size() || !ScanGlyphHex(log, &at, &glyph) || glyph > kGlyphMaxIndex) return;
    std::uint64_t index = glyph;
    if (weight == kNormalWeight) {
      *calibA_ = std::max<std::int32_t>(*calibA_, static_cast<std::int32_t>(glyph));
    } else {
      index += static_cast<std::uint64_t>(std::max<std::int32_t>(*calibA_, 0));
      if (index > kGlyphMaxIndex) return;
    }
    table_[2 * index] = line[pos];
    table_[2 * index + 1] = n == 2 ? line[pos + 1] : '\0';
    highest_ = std::max(highest_, static_cast<int>(index));
    pos += n;
  }
}

bool CGlyphCalibration::Run() {
  if (!probe_ || !calibA_ || !calibB_) return false;
  *calibA_ = 0;
  *calibB_ = 0;
  std::string lines;
  if (!tovfiles::ReadWholeFile(folder_ + "/DBCS.tbl", &lines)) return false;

  int weight = kNormalWeight;
  bool retried = false;
  std::size_t pos = 0;
  while (pos < lines.size()) {
    const std::size_t end = lines.find_first_of("\r\n", pos);
    const std::string line = lines.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? lines.size() : end + 1;
    if (line.empty()) continue;

    if (line[0] == ' ' && highest_ > 0) {
      weight = kSemiBoldWeight;
      probe_->Draw(PrintableAscii(), weight);
    }
    // The recorder logs one glyph per drawn character, a double-byte character being one.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < line.size(); at += MbcsCharLength(line, at, codePage_)) ++characters;
    const std::size_t expected = kGlyphLogCellBytes * characters + kGlyphLogHeadBytes;
    std::string log = Record(line, weight);
    if (log.size() != expected) {
      if (retried) continue;
      retried = true;
      sleep_(kGlyphRetryPauseMs);
      log = Record(line, weight);
      if (log.size() != expected) continue;
    }
    if (*calibB_ == 0 && weight == kSemiBoldWeight) {
      std::size_t at = kGlyphLogThirdField;
      std::uint64_t third = 0;
      if (ScanGlyphHex(log, &at, &third)) *calibB_ = static_cast<std::int32_t>(std::min<std::uint64_t>(third, 0x7FFFFFFF));
    }
    Pair(line, log, weight);
  }

  if (highest_ <= 0) return false;
  return tovfiles::WriteWholeFile(folder_ + "/font.dat",
                                  table_.substr(0, 2 * (static_cast<std::size_t>(highest_) + 1)));
}

void CalibrateDbcsGlyphs(HWND) {}
