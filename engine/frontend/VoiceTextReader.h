// VoiceTextReader: reads a voice's text file (through the runtime's deciphering reader) line by line, within
// a line limit. Voice files are outside input: a file larger than 64 MiB, or a line longer than the limit, is
// refused with a message instead of being read in pieces.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zelora::engine {

class CVoiceFiles;

// The cipher scheme of the voice's text files.
inline constexpr unsigned short kVoiceCipherScheme = 31;
// The longest line of a voice's text file that the engine reads.
inline constexpr size_t kVoiceLineMax = 1023;

class VoiceTextReader {
 public:
  static constexpr size_t kMaxFileBytes = 64u << 20;

  // `maxLine` counts the characters of a line without its line end.
  explicit VoiceTextReader(size_t maxLine) : maxLine_(maxLine) {}
  ~VoiceTextReader() { Close(); }
  VoiceTextReader(const VoiceTextReader&) = delete;
  VoiceTextReader& operator=(const VoiceTextReader&) = delete;

  // False when the file cannot be opened or is not a regular file of at most 64 MiB. With the voice's files, a
  // table file comes from the voice's image when it keeps one.
  bool Open(const std::string& path, CVoiceFiles* files = nullptr);
  // The next line, without its line end; false at the end of the file or on a refused line (then Failed()).
  bool Next(std::string& line);
  bool Failed() const { return !error_.empty(); }
  // Why the file was refused ("" when it was not).
  const std::string& Error() const { return error_; }
  void Rewind();
  void Close();

 private:
  size_t maxLine_;
  FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
};

// Splits a line into tokens at blanks, tabs, CR and LF.
void SplitTokens(const std::string& line, std::vector<std::string>& out);

}  // namespace zelora::engine
