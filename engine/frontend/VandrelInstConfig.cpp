// Typed configuration getters over the dataset's "synthInfo" (or another reader).
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

bool IsInsideName(const char* name) {
  if (!name || !*name || name[0] == '/' || name[0] == '\\') return false;
  const char* p = name;
  while (*p) {
    const char* e = p;
    while (*e && *e != '/' && *e != '\\') ++e;
    if (e - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *e ? e + 1 : e;
  }
  return true;
}

Param* CVandrelInst::DatasetReader() {
  if (!dataset_) {
    dataset_ = std::make_unique<Param>();
    std::string path = datasetDir_ + "/synthInfo";
    if (dataset_->init(path.c_str())) dataset_->selectStanza("SYNTH");
  }
  return dataset_.get();
}

bool CVandrelInst::SetDatasetText(const std::string& text, const std::string& folder) {
  if (!folder.empty()) datasetDir_ = folder;
  voiceFiles_.SetFolder(datasetDir_);
  dataset_ = std::make_unique<Param>();
  dataset_->init(text.data(), text.size());
  return dataset_->selectStanza("SYNTH") == 1;
}

long CVandrelInst::getSynthInfoInt(const char* key, long def, Param* reader) {
  Param* r = reader ? reader : DatasetReader();
  std::optional<std::string> v = r->getItem(key);
  if (!v) return def;
  // Decimal, 0x hexadecimal or leading-0 octal; a text without a number gives 0.
  return strtol(v->c_str(), nullptr, 0);
}

double CVandrelInst::getSynthInfoDouble(const char* key, double def, Param* reader) {
  Param* r = reader ? reader : DatasetReader();
  std::optional<std::string> v = r->getItem(key);
  if (!v || v->empty()) return def;
  return strtod(v->c_str(), nullptr);
}

std::optional<std::string> CVandrelInst::getSynthInfoString(const char* key, const char* def, Param* reader) {
  Param* r = reader ? reader : DatasetReader();
  std::optional<std::string> v = r->getItem(key);
  if (!v) {
    if (!def) return std::nullopt;
    return std::string(def);
  }
  if (v->compare(0, 2, "./") == 0) {
    std::optional<std::string> full = init_prefix(v->c_str());
    if (!full) cout_ << "Problem calling init_prefix() with " << v->c_str();
    return full;
  }
  return v;
}

std::optional<std::string> CVandrelInst::GetSynthInfoFile(const char* key, Param* reader) {
  Param* r = reader ? reader : DatasetReader();
  std::optional<std::string> v = r->getItem(key);
  if (!v) return std::nullopt;
  if (v->compare(0, 2, "./") != 0) {
    VLOG_ERROR("CVandrelInst::getSynthInfoString", "The file item %s = %s is refused: a voice's files are named \"./name\"",
               key, v->c_str());
    return std::nullopt;
  }
  return getSynthInfoString(key, nullptr, r);
}

std::optional<std::string> CVandrelInst::init_prefix(const char* fileName, const char* directory) {
  if (!fileName) {
    VLOG_ERROR("CVandrelInst::init_prefix", "Just called init_prefix() with a NULL");
    return std::nullopt;
  }
  const char* name = strncmp(fileName, "./", 2) == 0 ? fileName + 2 : fileName;
  // Voice files are outside input: a file item names a file inside the dataset folder.
  if (!IsInsideName(name)) {
    VLOG_ERROR("CVandrelInst::init_prefix", "The file item %s is not inside the dataset folder", fileName);
    return std::nullopt;
  }
  return std::string(directory ? directory : datasetDir_.c_str()) + "/" + name;
}

}  // namespace zelora::engine
