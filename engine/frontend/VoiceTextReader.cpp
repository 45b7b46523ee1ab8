#include "VoiceTextReader.h"

#include <sys/stat.h>

#include <cstring>

#include "VoiceFiles.h"
#include "tts/utility.h"
#include "win/files.h"

namespace zelora::engine {

namespace {
}

bool VoiceTextReader::Open(const std::string& path, CVoiceFiles* files) {
  Close();
  error_.clear();
  path_ = path;
  if (files) {
    file_ = files->Open(path, /*binary=*/false, nullptr, kMaxFileBytes);
    return file_ != nullptr;
  }
  struct stat st{};
  const std::string real = win::MapFullPath(path, win::PathUse::kRead);
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxFileBytes) {
    return false;
  }
  file_ = tts::CipherFile(kVoiceCipherScheme).Open(path.c_str(), "r");
  return file_ != nullptr;
}

bool VoiceTextReader::Next(std::string& line) {
  line.clear();
  if (!file_ || !error_.empty()) return false;
  std::string buffer(maxLine_ + 3, '\0');
  tts::CipherFile reader(kVoiceCipherScheme);
  if (!reader.ReadLine(buffer.data(), static_cast<int>(buffer.size()), file_)) return false;
  size_t n = strnlen(buffer.data(), buffer.size());
  const bool ended = n > 0 && buffer[n - 1] == '\n';
  if (ended) --n;
  if (n > 0 && buffer[n - 1] == '\r') --n;
  if (n > maxLine_ || (!ended && n == buffer.size() - 1)) {
    error_ = "A line of " + path_ + " is longer than " + std::to_string(maxLine_) + " characters";
    return false;
  }
  line.assign(buffer.data(), n);
  return true;
}

void VoiceTextReader::Rewind() {
  if (file_) tts::CipherFile(kVoiceCipherScheme).Rewind(file_);
}

void VoiceTextReader::Close() {
  if (file_) tts::CipherFile(kVoiceCipherScheme).Close(file_);
  file_ = nullptr;
}

void SplitTokens(const std::string& line, std::vector<std::string>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && strchr(" \t\r\n", line[i]) && line[i]) ++i;
    size_t j = i;
    while (j < line.size() && !(strchr(" \t\r\n", line[j]) && line[j])) ++j;
    if (j > i) out.emplace_back(line, i, j - i);
    i = j;
  }
}

}  // namespace zelora::engine
