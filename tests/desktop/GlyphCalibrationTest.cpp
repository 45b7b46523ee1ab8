// Glyph calibration with a fake display recorder that logs into hooks.txt what each recorded drawing reached:
// the pairing of characters with glyph numbers for both weights, the retry that is had once per
// calibration, the picking of the log line by its position, the limits of the glyph index, and "font.dat".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GlyphCalibration.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/text.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Hex4(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%04X ", v);
  return b;
}

// Logs each recorded drawing as the display's recorder would: a header, the drawing's line (position, the
// third field, one glyph number per character) and a line of another drawing far away.
class FakeProbe : public IGlyphProbe {
 public:
  explicit FakeProbe(std::string folder) : folder_(std::move(folder)) {}
  std::map<std::string, unsigned> normal, semiBold;  // glyph numbers by character
  unsigned third = 0x77;
  int x = 2, y = 3;
  std::set<std::size_t> wrong;  // recorded drawings (by their number) to log with a glyph too many
  std::vector<std::string> unrecorded;
  std::vector<std::string> recorded;

  void StartRecording() override { recording_ = true; }
  void Draw(const std::string& text, int weight) override {
    if (!recording_) {
      unrecorded.push_back(std::to_string(weight) + ":" + text);
      return;
    }
    recorded.push_back(text);
    std::string line = Hex4(static_cast<unsigned>(x)) + Hex4(static_cast<unsigned>(y)) + Hex4(third);
    const auto& glyphs = weight == CGlyphCalibration::kNormalWeight ? normal : semiBold;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t n = IsDBCSLeadByteEx(932, static_cast<BYTE>(text[pos])) ? 2 : 1;
      auto it = glyphs.find(text.substr(pos, n));
      line += it != glyphs.end() ? Hex4(it->second) : "zzzz ";
      pos += n;
    }
    if (wrong.count(recorded.size() - 1)) line += "0000 ";
    WriteBytes(folder_ + "/hooks.txt", "DDI log\r\n" + line + "\r\n0190 0190 0000 0001 \r\n");
  }
  void StopRecording() override { recording_ = false; }

 private:
  std::string folder_;
  bool recording_ = false;
};

struct Calibration : ::testing::Test {
  std::string folder = zelora::test::TempDir("calibration");
  FakeProbe probe{folder};
  std::int32_t calibA = 5, calibB = 6;
  std::vector<DWORD> sleeps;
  CGlyphCalibration Make() {
    CGlyphCalibration::ResetReference();
    CGlyphCalibration c(folder, &probe, &calibA, &calibB, 932);
    c.SetSleep([this](DWORD ms) { sleeps.push_back(ms); });
    return c;
  }
};

TEST_F(Calibration, PairsCharactersWithGlyphsOfBothWeights) {
  const std::string a = "\x82\xA0", i = "\x82\xA2";  // two double-byte characters of 932
  WriteBytes(folder + "/DBCS.tbl", "AB\r\n\r\n" + a + i + "\r\n C\r\n");
  probe.normal = {{"A", 0x10}, {"B", 0x11}, {a, 0x20}, {i, 0x21}};
  probe.semiBold = {{" ", 0x01}, {"C", 0x02}};
  CGlyphCalibration c = Make();
  ASSERT_TRUE(c.Run());

  EXPECT_EQ(calibA, 0x21);  // the highest normal glyph
  EXPECT_EQ(calibB, 0x77);  // the first semi-bold line's third field
  EXPECT_EQ(probe.recorded, (std::vector<std::string>{"AB", a + i, " C"}));
  ASSERT_EQ(probe.unrecorded.size(), 1u);  // the printable characters in semi-bold, before the blank line
  EXPECT_EQ(probe.unrecorded[0].substr(0, 6), "600: !");
  EXPECT_EQ(probe.unrecorded[0].size(), 4u + 95u);

  std::string expected(2 * (0x23 + 1), '\0');
  auto put = [&](std::size_t g, const std::string& ch) { expected.replace(2 * g, ch.size(), ch); };
  put(0x10, "A");
  put(0x11, "B");
  put(0x20, a);
  put(0x21, i);
  put(0x22, " ");  // semi-bold glyphs above the normal ones: number + nCalibA
  put(0x23, "C");
  EXPECT_EQ(ReadBytes(folder + "/font.dat"), expected);
}

TEST_F(Calibration, RetriesOnceAndSkipsLinesWhoseLogNeverMatches) {
  WriteBytes(folder + "/DBCS.tbl", "A\nB\nC\n");
  probe.normal = {{"A", 1}, {"B", 2}, {"C", 3}};
  probe.wrong = {0, 2};  // A's first drawing, then B's: A is drawn again, B is not (one retry per calibration)
  CGlyphCalibration c = Make();
  ASSERT_TRUE(c.Run());
  EXPECT_EQ(probe.recorded, (std::vector<std::string>{"A", "A", "B", "C"}));
  EXPECT_EQ(sleeps, (std::vector<DWORD>{100}));
  EXPECT_EQ(c.Entry(1), std::string("A\0", 2));
  EXPECT_EQ(c.Entry(2), std::string(2, '\0'));
  EXPECT_EQ(c.Entry(3), std::string("C\0", 2));
}

TEST_F(Calibration, NothingFoundWritesNothing) {
  // No DBCS.tbl: nothing drawn, the numbers still reset.
  CGlyphCalibration none = Make();
  EXPECT_FALSE(none.Run());
  EXPECT_TRUE(probe.recorded.empty());
  EXPECT_EQ(calibA, 0);
  EXPECT_EQ(calibB, 0);

  // A log whose lines lie elsewhere than the first one ever read: never matched.
  WriteBytes(folder + "/DBCS.tbl", "A\n");
  probe.normal = {{"A", 1}};
  CGlyphCalibration far = Make();
  WriteBytes(folder + "/hooks.txt", "DDI log\n0100 0100 0000 0001 \n");
  GlyphLogBounds bounds;
  EXPECT_EQ(CGlyphCalibration::ReadHookLog(folder + "/hooks.txt", &bounds), "0100 0100 0000 0001 ");
  probe.x = 0x20;
  EXPECT_FALSE(far.Run());
  EXPECT_FALSE(std::ifstream(folder + "/font.dat").good());
}

TEST_F(Calibration, FilesTooBigAreNotReadAndTheTableIsKept) {
  // A table and a log each grown past 16 MiB (sparse: no disk is spent on them) after a first good line.
  const std::string table = folder + "/DBCS.tbl", log = folder + "/hooks.txt";
  WriteBytes(table, "A\n");
  WriteBytes(log, "h\n0002 0003 0000 0041 \n");
  WriteBytes(folder + "/font.dat", "kept");
  for (const std::string& path : {table, log}) ASSERT_EQ(truncate(path.c_str(), 16 * 1024 * 1024 + 1), 0);
  probe.normal = {{"A", 1}};
  CGlyphCalibration c = Make();
  EXPECT_FALSE(c.Run());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
  EXPECT_TRUE(probe.recorded.empty());
  EXPECT_EQ(ReadBytes(folder + "/font.dat"), "kept");
  GlyphLogBounds bounds;
  EXPECT_EQ(CGlyphCalibration::ReadHookLog(log, &bounds), "");
}

TEST_F(Calibration, TheLogLineIsPickedByThePositionFirstRead) {
  CGlyphCalibration::ResetReference();
  const std::string log = folder + "/hooks.txt";
  GlyphLogBounds bounds;
  EXPECT_EQ(CGlyphCalibration::ReadHookLog(log, &bounds), "");  // no log
  WriteBytes(log, "0002 0003 header is skipped\r\nnot a position\r\n0002 0003 0000 0041 \r\n0001 0001 0000 0042 \r\n");
  EXPECT_EQ(CGlyphCalibration::ReadHookLog(log, &bounds), "0002 0003 0000 0041 ");
  // Later logs: a line far from the first position is passed over, one within 5 of it taken.
  WriteBytes(log, "h\n0190 0040 0000 0001 \n0007 0008 0000 0043 \n");
  EXPECT_EQ(CGlyphCalibration::ReadHookLog(log, &bounds), "0007 0008 0000 0043 ");
  EXPECT_EQ(bounds.minX, 2);
  EXPECT_EQ(bounds.minY, 3);
  EXPECT_EQ(bounds.maxX, 0x190);
  EXPECT_EQ(bounds.maxY, 0x40);
}

TEST_F(Calibration, GlyphIndexesStayWithinTheTable) {
  // A line of 60 characters: its log line of 315 characters is read whole and matches.
  std::string longLine;
  for (int k = 0; k < 60; ++k) longLine += static_cast<char>('a' + k % 26);
  WriteBytes(folder + "/DBCS.tbl", "A" + std::string("\n") + longLine + "\n D\n");
  probe.normal = {{"A", 0xFFF0}};
  for (char ch = 'a'; ch <= 'z'; ++ch) probe.normal[std::string(1, ch)] = 0x100u + static_cast<unsigned>(ch);
  probe.semiBold = {{" ", 0x0F}, {"D", 0x10}};  // 0xFFF0 + 0x10 lies past the table: the line ends there
  CGlyphCalibration c = Make();
  ASSERT_TRUE(c.Run());
  EXPECT_EQ(c.Entry(0x100 + 'z'), std::string("z\0", 2));
  EXPECT_EQ(c.Entry(0xFFFF), std::string(" \0", 2));
  EXPECT_EQ(c.HighestIndex(), 0xFFFF);
  EXPECT_EQ(ReadBytes(folder + "/font.dat").size(), 2u * 0x10000);
}

}  // namespace
