#include "EspeakVoiceTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "tts/Languages.h"
#include "win/files.h"

namespace zelora::tts {

namespace {

// "<name> <seconds>.<nanoseconds>" of a path's modification time, or empty when it cannot be read.
std::string StampOf(const std::string& path, const std::string& name) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return {};
  return name + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
}

// The stamps of a folder and of the folders in it (sorted by name, so the key does not depend on the order the
// file system lists them in).
bool AddFolderStamps(const std::string& folder, const std::string& name, std::string* key) {
  const std::string top = StampOf(folder, name);
  if (top.empty()) return false;
  *key += top;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  std::set<std::string> subs;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    struct stat st{};
    const std::string path = folder + "/" + e->d_name;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subs.insert(e->d_name);
  }
  closedir(dir);
  for (const std::string& sub : subs) *key += StampOf(folder + "/" + sub, name + "/" + sub);
  return true;
}

}  // namespace

std::string EspeakVoiceTable::Key(const std::string& version, const std::string& dataFolder) {
  std::string key = "espeak-ng voices 1\n" + version + "\n" + dataFolder + "\n";
  const std::string data = StampOf(dataFolder + "/phondata", "phondata");
  if (data.empty()) return {};
  key += data;
  if (!AddFolderStamps(dataFolder + "/voices", "voices", &key)) return {};
  if (!AddFolderStamps(dataFolder + "/lang", "lang", &key)) return {};
  return key;
}

bool EspeakVoiceTable::IsIdentifier(const std::string& id) {
  if (id.empty() || id.size() > 100 || id[0] == '/' || id.find("..") != std::string::npos) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '/' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool EspeakVoiceTable::Read(const std::string& file, const std::string& key, Voices* voices) {
  if (key.empty()) return false;
  FILE* f = win::OpenRegularStream(file, "r");
  if (!f) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 16)) text.append(buf, n);
  fclose(f);
  if (text.compare(0, key.size(), key) != 0) return false;
  Voices read;
  size_t pos = key.size();
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) return false;  // cut short
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    char* stop = nullptr;
    const unsigned long value = strtoul(line.c_str(), &stop, 10);
    const std::string id = line.substr(space + 1);
    if (stop != line.c_str() + space || !FindLanguage(static_cast<uint32_t>(value)) || !IsIdentifier(id)) {
      return false;
    }
    read[static_cast<uint32_t>(value)] = id;
  }
  if (read.empty()) return false;
  *voices = std::move(read);
  return true;
}

bool EspeakVoiceTable::Write(const std::string& file, const std::string& key, const Voices& voices) {
  if (key.empty() || voices.empty()) return false;
  std::string text = key;
  for (const auto& [value, id] : voices) {
    if (!IsIdentifier(id)) return false;  // it would not be read back
    text += std::to_string(value) + " " + id + "\n";
  }
  const std::string temporary = file + ".new" + std::to_string(getpid());
  const int fd = win::OpenRegularFile(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (close(fd) != 0 || !written || rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace zelora::tts
