#include "Vocabulary.h"

#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

std::unique_ptr<Vocabulary> Vocabulary::create(CVandrelInst*, const char*, int* fromImage) {
  if (fromImage) *fromImage = 0;
  return std::make_unique<Vocabulary>();
}

Vocabulary::Vocabulary(const char* file, CVandrelInst* inst, int fromImage) {
  if (!fromImage) init(file, inst);
}

bool Vocabulary::init(const char* file, CVandrelInst* inst) {
  constexpr const char* kMethod = "Vocabulary::init";
  symbols_.clear();
  loaded_ = false;
  cout_ << "Initing from " << (file ? file : "") << coutEnd;
  VoiceTextReader reader(kMaxLine);
  if (!file || !reader.Open(file, inst ? &inst->VoiceFiles() : nullptr)) {
    VLOG_ERROR(kMethod, "Failed to open file %s.", file ? file : "(null)");
    return false;
  }
  std::string line;
  std::vector<std::string> tokens;
  std::vector<std::string> read;
  while (reader.Next(line)) {
    SplitTokens(line, tokens);
    for (std::string& t : tokens) {
      if (read.size() >= kMaxSymbols) {
        VLOG_ERROR(kMethod, "The symbol file %s holds more than %zu symbols", file, kMaxSymbols);
        return false;
      }
      read.push_back(std::move(t));
    }
  }
  if (reader.Failed()) {
    VLOG_ERROR(kMethod, "%s", reader.Error().c_str());
    return false;
  }
  symbols_ = std::move(read);
  loaded_ = true;
  return true;
}

int Vocabulary::Add(const std::string& symbol) {
  if (symbols_.size() >= kMaxSymbols) return -1;
  symbols_.push_back(symbol);
  loaded_ = true;
  return static_cast<int>(symbols_.size()) - 1;
}

int Vocabulary::reverse_spelling_of(const char* text) const {
  if (!text) return -1;
  for (size_t i = 0; i < symbols_.size(); ++i) {
    if (symbols_[i] == text) return static_cast<int>(i);
  }
  return -1;
}

const char* Vocabulary::spelling_of(int number) const {
  if (number < 0 || static_cast<size_t>(number) >= symbols_.size()) return nullptr;
  return symbols_[static_cast<size_t>(number)].c_str();
}

}  // namespace zelora::engine
