// CGlyphCalibration: a table from the glyph numbers a display-side recorder reports back to the characters
// they stand for, written to "font.dat" in the program folder. The lines of "DBCS.tbl" are drawn one by one
// while the recorder (the probe) logs what reaches the display into "hooks.txt"; each log line that belongs
// to the drawing pairs the line's characters with their glyph numbers. A line beginning with a blank
// switches to the semi-bold weight, whose glyph numbers are stored above the normal weight's (shifted by
// nCalibA). This system has no such recorder: the timer's calibration returns at once, and the work is done
// only with a probe given to Run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "win/types.h"

// The display-side recorder and the drawing it watches.
class IGlyphProbe {
 public:
  virtual ~IGlyphProbe() = default;
  virtual void StartRecording() = 0;
  // Draws the text at (0, 0) in the calibration font of that weight (400 normal, 600 semi-bold).
  virtual void Draw(const std::string& text, int weight) = 0;
  virtual void StopRecording() = 0;
};

// The drawing positions of the log lines seen.
struct GlyphLogBounds {
  int minX = 1000;
  int minY = 1000;
  int maxX = -100;
  int maxY = -100;
};

class CGlyphCalibration {
 public:
  static constexpr int kNormalWeight = 400;
  static constexpr int kSemiBoldWeight = 600;
  static constexpr std::size_t kTableEntries = 65536;

  // folder: the program folder (without trailing separator); calibA/calibB: the shared section's numbers;
  // codePage: the code page of "DBCS.tbl" (0: the process code page).
  CGlyphCalibration(std::string folder, IGlyphProbe* probe, std::int32_t* calibA, std::int32_t* calibB,
                    UINT codePage = 0);

  void SetSleep(std::function<void(DWORD)> sleep) { sleep_ = std::move(sleep); }

  // Draws every line of "DBCS.tbl" and writes "font.dat" when a glyph was found; true when it was written.
  bool Run();

  // The log line of the drawing just made: the first line after the header whose position lies within 5 of
  // the first position ever read in this process; empty when there is none or the log cannot be read.
  static std::string ReadHookLog(const std::string& path, GlyphLogBounds* bounds);
  // Forgets the process's reference position (tests).
  static void ResetReference();

  int HighestIndex() const { return highest_; }
  // The table entry of a glyph index: one byte and a zero, or the two bytes of a double-byte character.
  std::string Entry(std::size_t index) const { return std::string(table_.data() + 2 * index, 2); }

 private:
  // Draws one line with the recorder on and reads the log back; the picked log line.
  std::string Record(const std::string& line, int weight);
  void Pair(const std::string& line, const std::string& log, int weight);

  std::string folder_;
  IGlyphProbe* probe_;
  std::int32_t* calibA_;
  std::int32_t* calibB_;
  UINT codePage_;
  std::function<void(DWORD)> sleep_;
  std::string table_;
  int highest_ = 0;
  GlyphLogBounds bounds_;
};

// The main dialog's first timer: the display-side recorder does not exist here, so nothing is drawn, waited
// for or written, and nCalibA and nCalibB stay as they are.
void CalibrateDbcsGlyphs(HWND dialog);
