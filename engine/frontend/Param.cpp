#include "Param.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "EngineLog.h"
#include "VoiceTextReader.h"
#include "tts/utility.h"
#include "win/files.h"

namespace zelora::engine {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

Param::~Param() { cout_.Flush(); }

bool Param::init(const char* fileName) {
  fileName_ = fileName ? std::string(fileName).substr(0, 1023) : std::string();
  stanza_ = std::string::npos;
  stanzaName_.clear();
  text_.clear();
  loaded_ = false;
  std::string failure;
  struct stat st{};
  const std::string real = fileName ? win::MapFullPath(fileName, win::PathUse::kRead) : std::string();
  if (!fileName || stat(real.c_str(), &st) != 0) {
    failure = std::string("Stat ") + fileName_ + " failed: " + strerror(fileName ? errno : EINVAL);
  } else if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kMaxFileBytes) {
    failure = "The resource file " + fileName_ + " is not a regular file of at most 64 MiB";
  } else {
    tts::CipherFile reader(kVoiceCipherScheme);
    FILE* f = reader.Open(fileName, "r");
    if (!f) {
      failure = std::string("Open of the resource file failed: ") + strerror(errno);
    } else {
      const size_t limit = static_cast<size_t>(st.st_size);
      std::string text;
      text.reserve(limit + 2);
      char line[kMaxLine + 2];
      while (reader.ReadLine(line, sizeof line, f)) {
        size_t n = strlen(line);
        if (n > kMaxLine && line[n - 1] != '\n') {
          failure = "A line of the resource file " + fileName_ + " is longer than 1023 characters";
          break;
        }
        if (text.size() + n > limit) {
          failure = "The resource file " + fileName_ + " changed while it was read";
          break;
        }
        text.append(line, n);
      }
      reader.Close(f);
      if (failure.empty()) {
        text_ = std::move(text);
        loaded_ = true;
      }
    }
  }
  if (!failure.empty()) {
    VLOG_ERROR("Param::init", "Invalid configuration file name: %s", failure.c_str());
    return false;
  }
  return true;
}

bool Param::init(const char* buffer, size_t length) {
  stanza_ = std::string::npos;
  stanzaName_.clear();
  loaded_ = false;
  text_.clear();
  if (!buffer && length) return false;
  text_.assign(buffer ? buffer : "", length);
  // The text ends at its first NUL, as a C string would.
  size_t nul = text_.find('\0');
  if (nul != std::string::npos) text_.resize(nul);
  loaded_ = true;
  return true;
}

size_t Param::LineEnd(size_t pos) const {
  size_t e = text_.find('\n', pos);
  return e == std::string::npos ? text_.size() : e;
}

int Param::selectStanza(const char* name) {
  size_t pos = 0;
  if (!name) {
    if (stanza_ == std::string::npos) {
      cout_ << "Stanza key is null and no current stanza\n";
      return 0;
    }
    pos = LineEnd(stanza_) + 1;
  }
  const size_t nameLen = name ? strlen(name) : 0;
  while (pos < text_.size()) {
    size_t end = LineEnd(pos);
    if (!IsSpace(text_[pos]) && (!name || text_.compare(pos, nameLen, name) == 0)) {
      stanza_ = pos;
      if (name) {
        stanzaName_ = name;
      } else {
        size_t n = pos;
        while (n < end && !IsSpace(text_[n])) ++n;
        stanzaName_ = text_.substr(pos, n - pos);
      }
      return 1;
    }
    pos = end + 1;
  }
  cout_ << "Stanza key " << (name ? name : "") << " not found " << "\n";
  return 0;
}

std::optional<std::string> Param::getItem(const char* key) {
  if (!key) return std::nullopt;
  if (stanza_ == std::string::npos) {
    cout_ << "Item key " << key << " requested but no current_stanza";
    return std::nullopt;
  }
  const size_t keyLen = strlen(key);
  size_t pos = LineEnd(stanza_) + 1;
  while (pos < text_.size()) {
    const size_t end = LineEnd(pos);
    size_t p = pos;
    while (p < end && IsSpace(text_[p])) ++p;
    if (p == end) {  // only white space
      pos = end + 1;
      continue;
    }
    if (!IsBlank(text_[pos])) {
      cout_ << "Warn: Item key " << key << " finished";
      return std::nullopt;
    }
    size_t k = p;
    while (k < end && !IsBlank(text_[k]) && text_[k] != '=' && text_[k] != '\r') ++k;
    if (k - p == keyLen && text_.compare(p, keyLen, key) == 0) {
      size_t q = k;
      while (q < end && IsBlank(text_[q])) ++q;
      if (q < end && text_[q] == '=') {
        ++q;
        while (q < end && IsBlank(text_[q])) ++q;
        std::string value;
        if (q < end && text_[q] == '"') {
          for (++q; q < end && text_[q] != '"' && text_[q] != '\r'; ++q) {
            value.push_back(text_[q]);
            if (text_[q] == '\\' && q + 1 < end && text_[q + 1] != '\r') value.push_back(text_[++q]);
          }
        } else {
          while (q < end && !IsSpace(text_[q])) value.push_back(text_[q++]);
        }
        if (value.size() > kMaxValue) value.resize(kMaxValue);
        return value;
      }
    }
    pos = end + 1;
  }
  cout_ << "Item key " << key << " not found ";
  return std::nullopt;
}

void Param::appendText(const char* text) {
  text_.push_back('\n');
  if (text) text_ += text;
  loaded_ = true;
  if (!stanzaName_.empty()) {
    std::string name = stanzaName_;
    selectStanza(name.c_str());
  }
}

}  // namespace zelora::engine
