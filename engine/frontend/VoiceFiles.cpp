#include "VoiceFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "EngineLog.h"
#include "GlobalMem.h"
#include "win/files.h"

namespace zelora::engine {

namespace {

constexpr uint32_t kFilesMark = 0x534C4946;  // "FILS"
constexpr const char* kMethod = "CVoiceFiles::attach";

struct FilesHead {
  uint32_t mark;
  uint32_t size;
};

size_t Padded(size_t n) { return (n + 3) & ~size_t{3}; }

uint32_t FilesWord(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

}  // namespace

std::string CVoiceFiles::Relative(const std::string& path) const {
  const std::string prefix = folder_ + "/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return std::string();
  return path.substr(prefix.size());
}

FILE* CVoiceFiles::Open(const std::string& path, bool binary, size_t* size, size_t limit) {
  const std::string name = Relative(path);
  if (auto it = name.empty() ? files_.end() : files_.find(name); it != files_.end()) {
    const std::span<const uint8_t> bytes = it->second;
    if (bytes.size() > limit) return nullptr;
    if (size) *size = bytes.size();
    // The copy is only read: the stream never writes into the image.
    if (bytes.empty()) return fopen("/dev/null", "r");
    return fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "r");
  }
  struct stat st{};
  const std::string real = win::MapFullPath(path, win::PathUse::kRead);
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) return nullptr;
  FILE* f = win::OpenFile(path.c_str(), binary ? "rb" : "r");
  if (!f) return nullptr;
  if (size) *size = static_cast<size_t>(st.st_size);
  if (keeping_ && !name.empty()) {
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    if (fread(bytes.data(), 1, bytes.size(), f) == bytes.size()) keptBytes_[name] = std::move(bytes);
    rewind(f);
  }
  return f;
}

bool CVoiceFiles::Attach(CGlobalMem& image, const std::string& dataset) {
  files_.clear();
  void* head = nullptr;
  if (!image.hasBlockOffset((dataset + "/voice_files").c_str())) return true;  // an image without tables
  if (image.lookupBlock(1, sizeof(FilesHead), (dataset + "/voice_files").c_str(), &head) != 1) return true;
  FilesHead h;
  memcpy(&h, head, sizeof h);
  void* data = nullptr;
  if (h.mark != kFilesMark || h.size == 0 ||
      image.lookupBlock(h.size, 1, (dataset + "/voice_files_data").c_str(), &data) != 1) {
    VLOG_ERROR(kMethod, "The table files of the voice image are damaged");
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::map<std::string, std::span<const uint8_t>> found;
  size_t pos = 0;
  auto take = [&](size_t n, const uint8_t** out) {
    if (n > h.size - pos) return false;
    *out = p + pos;
    pos += Padded(n);
    if (pos > h.size) pos = h.size;
    return true;
  };
  while (pos < h.size) {
    const uint8_t* word = nullptr;
    const uint8_t* name = nullptr;
    const uint8_t* bytes = nullptr;
    if (!take(4, &word)) break;
    const uint32_t nameLength = FilesWord(word);
    if (nameLength == 0 || !take(nameLength, &name) || !take(4, &word)) break;
    const uint32_t size = FilesWord(word);
    if (!take(size, &bytes)) break;
    found[std::string(reinterpret_cast<const char*>(name), nameLength)] = std::span<const uint8_t>(bytes, size);
    if (pos == h.size) {
      files_ = std::move(found);
      return true;
    }
  }
  VLOG_ERROR(kMethod, "The table files of the voice image are damaged");
  return false;
}

bool CVoiceFiles::WriteTo(CGlobalMem& image, const std::string& dataset) const {
  if (keptBytes_.empty()) return true;
  size_t total = 0;
  for (const auto& [name, bytes] : keptBytes_) total += 4 + Padded(name.size()) + 4 + Padded(bytes.size());
  void* head = nullptr;
  void* data = nullptr;
  if (total > UINT32_MAX || image.getNamedBlock(1, sizeof(FilesHead), (dataset + "/voice_files").c_str(), &head) == 2 ||
      image.getNamedBlock(total, 1, (dataset + "/voice_files_data").c_str(), &data) == 2) {
    VLOG_ERROR("CVoiceFiles::WriteTo", "Problem keeping the voice's table files in its image");
    return false;
  }
  const FilesHead h{kFilesMark, static_cast<uint32_t>(total)};
  memcpy(head, &h, sizeof h);
  uint8_t* p = static_cast<uint8_t*>(data);
  auto put = [&p](const void* from, size_t n) {
    if (n) memcpy(p, from, n);
    p += Padded(n);
  };
  for (const auto& [name, bytes] : keptBytes_) {
    const uint32_t nameLength = static_cast<uint32_t>(name.size()), size = static_cast<uint32_t>(bytes.size());
    put(&nameLength, 4);
    put(name.data(), name.size());
    put(&size, 4);
    put(bytes.data(), bytes.size());
  }
  return true;
}

}  // namespace zelora::engine
