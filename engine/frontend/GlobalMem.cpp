#include "GlobalMem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "tts/utility.h"
#include "win/files.h"

namespace zelora::engine {

namespace {

constexpr size_t kWritePiece = 52428800;

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float GetFloat(const uint8_t* p) {
  uint32_t v = Get32(p);
  float f;
  memcpy(&f, &v, sizeof f);
  return f;
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutFloat(std::string& out, float f) {
  uint32_t v;
  memcpy(&v, &f, sizeof v);
  Put32(out, v);
}

std::string Deciphered(const uint8_t* p, size_t n) {
  std::string text(reinterpret_cast<const char*>(p), n);
  tts::Cipher(kVoiceCipherScheme).Decipher(text.data(), text.size());
  return text;
}

std::string Enciphered(std::string text) {
  tts::Cipher(kVoiceCipherScheme).Encipher(text.data(), text.size());
  return text;
}

// Writes `size` bytes in pieces of at most 50 MiB.
bool WriteAll(FILE* f, const uint8_t* data, size_t size) {
  while (size > 0) {
    size_t n = size < kWritePiece ? size : kWritePiece;
    if (fwrite(data, 1, n, f) != n) return false;
    data += n;
    size -= n;
  }
  return true;
}

bool WriteFile(const std::string& path, const std::string& head, const uint8_t* data, size_t size) {
  FILE* f = win::OpenFile(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(head.data(), 1, head.size(), f) == head.size() && WriteAll(f, data, size);
  return fclose(f) == 0 && ok;
}

}  // namespace

bool ParseOfflImage(const uint8_t* bytes, size_t size, OfflHeader* out) {
  if (!bytes || !out || size < 28) return false;
  const uint32_t total = Get32(bytes);
  if (total != size) return false;
  size_t pos = 4;
  auto need = [&](size_t n) { return n <= total - pos; };
  out->total = total;
  out->version = GetFloat(bytes + pos);
  pos += 4;
  std::string* texts[3] = {&out->name, &out->config, &out->offsets};
  for (int i = 0; i < 3; ++i) {
    if (!need(4)) return false;
    const uint32_t n = Get32(bytes + pos);
    pos += 4;
    if (!need(n)) return false;
    *texts[i] = i == 0 ? std::string(reinterpret_cast<const char*>(bytes + pos), n) : Deciphered(bytes + pos, n);
    pos += n;
  }
  if (!need(8)) return false;
  out->imageSize = Get32(bytes + pos);
  out->imageVersion = GetFloat(bytes + pos + 4);
  pos += 8;
  if (!need(out->imageSize)) return false;
  out->image = bytes + pos;
  return true;
}

uint32_t OfflImageTotal(const void* image) { return image ? Get32(static_cast<const uint8_t*>(image)) : 0; }

CGlobalMem::~CGlobalMem() {
  ReleaseArena();
  if (spliceHeap_) {
    free(spliceBase_);
  } else if (spliceBase_) {
    munmap(spliceBase_ - 8, spliceMappingSize_);
  }
  for (void* p : looseBlocks_) free(p);
}

bool CGlobalMem::LoadSplice(const char* dataset) {
  if (spliceBase_ || spliceBuild_ || !owner_->DatasetReader()->getItem("PSReadOnlyMemoryImageFN")) return true;
  return getPSReadOnlyMemory(dataset) == 0;
}

int CGlobalMem::getPSReadOnlyMemory(const char* dataset) {
  const std::string path = std::string(dataset ? dataset : "") + "/PSReadOnlyMemoryImage";
  const std::string real = win::MapFullPath(path, win::PathUse::kRead);
  int fd = win::OpenRegularFile(real, O_RDONLY);
  if (fd < 0) return 2;
  struct stat st{};
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 8;
  void* m = ok ? mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (m == MAP_FAILED) return 2;
  const uint8_t* b = static_cast<const uint8_t*>(m);
  const uint32_t stored = Get32(b);
  if (static_cast<uint64_t>(st.st_size) - 8 != stored || (spliceSize_ >= 0 && stored != static_cast<unsigned long>(spliceSize_))) {
    munmap(m, static_cast<size_t>(st.st_size));
    VLOG_ERROR("CGlobalMem::getPSReadOnlyMemory", "PSReadOnlyMemoryImage holds %u bytes, the configuration %ld", stored,
               spliceSize_);
    return 2;
  }
  spliceBase_ = const_cast<uint8_t*>(b + 8);
  spliceMappingSize_ = static_cast<size_t>(st.st_size);
  spliceHeap_ = false;
  spliceSize_ = stored;
  return 0;
}

int CGlobalMem::GetSpliceBlock(size_t count, size_t size, void** out) {
  const char* method = "CVandrelInst::getSpliceMemory";
  if (!out || count == 0 || size == 0 || count > (SIZE_MAX / 4) / size) return 2;
  if (!fastLoad_) {
    void* p = owner_->my_malloc(count, size, 0);
    if (!p) return 2;
    *out = p;
    return 0;
  }
  const size_t bytes = (count * size + 3) & ~static_cast<size_t>(3);
  int result = 1;
  if (spliceBuild_) {
    if (!spliceBase_ && spliceSize_ > 0) {
      spliceBase_ = static_cast<uint8_t*>(calloc(static_cast<size_t>(spliceSize_), 1));
      if (!spliceBase_) {
        VLOG_ERROR(method, "Failed to allocate memory of size %ld", spliceSize_);
        return 2;
      }
      spliceHeap_ = true;
    }
    result = 0;
  } else if (!spliceBase_ && owner_->DatasetReader()->getItem("PSReadOnlyMemoryImageFN")) {
    if (getPSReadOnlyMemory(owner_->DatasetDirectory().c_str()) != 0) {
      VLOG_ERROR(method, "CMM Failed to allocate memory of size %ld", spliceSize_);
      return 2;
    }
  }
  const size_t limit = spliceBase_ && spliceSize_ > 0 ? static_cast<size_t>(spliceSize_) : 0;
  if (!spliceBase_ || bytes > limit || splicePos_ > limit - bytes) {
    if (spliceBase_) {
      VLOG_ERROR(method,
                 "Trying to request more memory than allocated, currentpos = %zu, bytes requested = %zu, "
                 "TotalPSMemoryAllocated = %ld",
                 splicePos_, bytes, spliceSize_);
    }
    void* p = calloc(bytes, 1);
    if (!p) return 2;
    looseBlocks_.push_back(p);
    *out = p;
    splicePos_ += bytes;
    return 0;
  }
  *out = spliceBase_ + splicePos_;
  splicePos_ += bytes;
  spliceUsed_ = splicePos_;
  return result;
}

void CGlobalMem::ReleaseArena() {
  if (mapping_) munmap(mapping_, mappingSize_);
  mapping_ = nullptr;
  mappingSize_ = 0;
  free(heapArena_);
  heapArena_ = nullptr;
  base_ = nullptr;
}

bool CGlobalMem::MapFile(const std::string& path) {
  const std::string real = win::MapFullPath(path, win::PathUse::kRead);
  int fd = win::OpenRegularFile(real, O_RDONLY);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  void* m = ok ? mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (m == MAP_FAILED) return false;
  if (mapping_) munmap(mapping_, mappingSize_);
  mapping_ = m;
  mappingSize_ = static_cast<size_t>(st.st_size);
  return true;
}

bool CGlobalMem::MapOfflFile(const std::string& path, OfflHeader* out) {
  if (!MapFile(path)) return false;
  if (ParseOfflImage(static_cast<const uint8_t*>(mapping_), mappingSize_, out)) return true;
  VLOG_ERROR("CGlobalMem::getOFFLImageReadOnlyMemory", "The one-file image %s is damaged", path.c_str());
  ReleaseArena();
  return false;
}

int CGlobalMem::loadOffsets(const char* buffer, size_t length) {
  loadedOffsets_.assign(buffer ? buffer : "", buffer ? length : 0);
  offsets_ = std::make_unique<Param>();
  if (!offsets_->init(buffer, length)) return 0;
  offsets_->selectStanza("OFFSET");
  return 1;
}

std::string CGlobalMem::BlockName(const char* name) const {
  std::string n = name ? name : "";
  const std::string& dir = owner_->DatasetDirectory();
  if (!dir.empty() && n.compare(0, dir.size(), dir) == 0) n.erase(0, dir.size());
  return n;
}

bool CGlobalMem::hasBlockOffset(const char* name) {
  if (!name || !offsets_) return false;
  return offsets_->getItem(BlockName(name).c_str()).has_value();
}

int CGlobalMem::getNamedBlock(size_t count, size_t size, const char* name, void** out) {
  if (!out) return 2;
  if (count == 0 || size == 0 || count > (SIZE_MAX / 4) / size) return 2;
  const size_t bytes = (count * size + 3) & ~static_cast<size_t>(3);
  if (!fastLoad_ || !base_) return 2;
  if (building_) {
    // A build carves blocks in order and checks its total first.
    if (bytes > static_cast<size_t>(readOnlySize_) || buildTotal_ > static_cast<size_t>(readOnlySize_) - bytes) {
      VLOG_ERROR("CGlobalMem::getReadOnlyMemory",
                 "MaxChunk size is %ld, but requested memory size by the dataset is %zu, which is invalid condition",
                 readOnlySize_, buildTotal_ + bytes);
      return 2;
    }
    if (name) offsetsText_ += " " + BlockName(name) + "=" + std::to_string(buildTotal_) + "\n";
    *out = base_ + buildTotal_;
    buildTotal_ += bytes;
    return 0;
  }
  if (readFromFile_ && name) {
    if (!offsets_) return 2;
    std::optional<std::string> v = offsets_->getItem(BlockName(name).c_str());
    if (v) {
      char* end = nullptr;
      unsigned long long off = strtoull(v->c_str(), &end, 10);
      // An offset that does not leave room for the block inside the image is refused.
      if (end != v->c_str() && off <= static_cast<unsigned long long>(readOnlySize_) &&
          bytes <= static_cast<size_t>(readOnlySize_) - off) {
        *out = base_ + off;
        return 1;
      }
      VLOG_ERROR("CGlobalMem::getReadOnlyMemory", "The block %s lies outside the image", name);
      return 2;
    }
  }
  void* p = owner_->my_malloc(count, size, 0);
  if (!p) return 2;
  *out = p;
  return 0;
}

int CGlobalMem::lookupBlock(size_t count, size_t size, const char* name, void** out) {
  if (!readFromFile_ || !base_) return 3;
  return getNamedBlock(count, size, name, out);
}

int CGlobalMem::markImageLoaded(const char* dataset) {
  if (!dataset || !*dataset || (readFromFile_ && base_)) {
    if (readFromFile_ && base_) imageLoaded_ = true;
    return 1;
  }
  return 3;
}

int CGlobalMem::loadImages(const char* dataset) {
  if (!fastLoad_ || readOnlySize_ == -1 || building_) return 0;
  if (readOnlySize_ < 0) {
    VLOG_ERROR("CGlobalMem::getReadOnlyMemory", "ReadOnlyMemorySize %ld is invalid", readOnlySize_);
    return 1;
  }
  Param* config = owner_->DatasetReader();
  if (config->getItem("ReadOnlyMemoryImageFN")) {
    const std::string path = std::string(dataset ? dataset : "") + "/ReadOnlyMemoryImage";
    if (MapFile(path)) {
      const uint8_t* m = static_cast<const uint8_t*>(mapping_);
      const uint32_t stored = mappingSize_ >= 4 ? Get32(m) : 0;
      owner_->imageVersion = mappingSize_ >= 8 ? GetFloat(m + 4) : kImageVersion;
      version_ = owner_->imageVersion;
      if (mappingSize_ >= 8 && stored == static_cast<unsigned long>(readOnlySize_) && mappingSize_ - 8 == stored) {
        base_ = const_cast<uint8_t*>(m + 8);
        readFromFile_ = imageLoaded_ = true;
        return LoadSplice(dataset) ? 0 : 1;
      }
      VLOG_WARN("CGlobalMem::getReadOnlyMemory",
                "The memory sizes ReadOnlyMemorySize = %ld and readonlyimage = %u file are different.", readOnlySize_,
                stored);
      ReleaseArena();
    }
  }
  // The voice loads from its data files into zeroed image memory.
  if (!LoadSplice(dataset)) return 1;
  heapArena_ = static_cast<uint8_t*>(calloc(readOnlySize_ > 0 ? static_cast<size_t>(readOnlySize_) : 1, 1));
  if (!heapArena_) {
    VLOG_ERROR("CGlobalMem::getReadOnlyMemory", "CMM failed to allocate memory %ld", readOnlySize_);
    VLOG_ERROR("vandrel:CGlobalMem::startGMAlloc", "CMM Failed to allocate memory of size %ld", readOnlySize_);
    return 1;
  }
  base_ = heapArena_;
  return 0;
}

int CGlobalMem::getOFFLImageReadOnlyMemory(const uint8_t* image, uint32_t size, float version) {
  if (readOnlySize_ < 0 || size != static_cast<unsigned long>(readOnlySize_)) {
    VLOG_TRACE("CGlobalMem::getOFFLImageReadOnlyMemory",
               "ReadOnlyMemoryImageSize (%ld) in synthInfo file is different than the one in OFFLImage (%u)",
               readOnlySize_, size);
    return 2;
  }
  base_ = const_cast<uint8_t*>(image);  // read-only: the runtime's mapping or ours
  readFromFile_ = imageLoaded_ = true;
  version_ = version;
  owner_->imageVersion = version;
  return 0;
}

bool CGlobalMem::StartBuild(const std::string& folder, size_t maxBytes) {
  ReleaseArena();
  heapArena_ = static_cast<uint8_t*>(calloc(maxBytes ? maxBytes : 1, 1));
  if (!heapArena_) {
    VLOG_ERROR("vandrel:CGlobalMem::startGMAlloc", "CMM Failed to allocate memory of size %zu", maxBytes);
    return false;
  }
  base_ = heapArena_;
  buildFolder_ = folder;
  readOnlySize_ = static_cast<long>(maxBytes);
  buildTotal_ = 0;
  building_ = true;
  fastLoad_ = true;
  char head[64];
  snprintf(head, sizeof head, "OFFSET\t\t\t\n FastLoadImageVersion=%.2f\n", static_cast<double>(kImageVersion));
  offsetsText_ = head;
  VLOG_TRACE("CVandrelInst::setCMMTimers", "Building Fastload Voice");
  VLOG_TRACE("CVandrelInst::setCMMTimers", "MaxChunkForFastLoadBuild = %zu Mbs", maxBytes >> 20);
  return true;
}

int CGlobalMem::writeImages(const char*) {
  if (!building_) return 0;
  Param* config = owner_->DatasetReader();
  const std::string dir = buildFolder_;
  if (!CreateDirectoryA(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    VLOG_ERROR("CVandrelInst::writeToImageFile", "Failed to create/open %s file", dir.c_str());
    return 1;
  }
  // The items the build adds to the configuration.
  config->appendText(("  \n  ReadOnlyMemorySize=" + std::to_string(buildTotal_)).c_str());
  if (!config->getItem("ReadOnlyMemoryImageFN")) config->appendText("  ReadOnlyMemoryImageFN=./ReadOnlyMemoryImage");
  if (owner_->getSynthInfoInt("vandrelversion", 0, config) == 0) config->appendText("  vandrelversion=31");
  if (spliceBuild_ && spliceBase_) {
    // The splice image: up to the end of its last block (blocks that did not fit came from the heap).
    const size_t used = spliceUsed_;
    std::string psHead;
    Put32(psHead, static_cast<uint32_t>(used));
    PutFloat(psHead, kImageVersion);
    config->appendText(("  PSReadOnlyMemorySize=" + std::to_string(used)).c_str());
    if (!config->getItem("PSReadOnlyMemoryImageFN")) config->appendText("  PSReadOnlyMemoryImageFN=./PSReadOnlyMemoryImage");
    if (!WriteFile(dir + "/PSReadOnlyMemoryImage", psHead, spliceBase_, used)) {
      VLOG_ERROR("CVandrelInst::writePSImageFile", "Failed to create/open %s file", dir.c_str());
      return 1;
    }
    spliceBuild_ = false;
  }
  std::string text = config->Text();
  if (text.empty() || text.back() != '\n') text.push_back('\n');

  std::string head;
  Put32(head, static_cast<uint32_t>(buildTotal_));
  PutFloat(head, kImageVersion);
  if (!WriteFile(dir + "/ReadOnlyMemoryImage", head, base_, buildTotal_) ||
      !WriteFile(dir + "/ReadOnlyMemoryOffset", offsetsText_, nullptr, 0) ||
      !WriteFile(dir + "/synthInfo", text, nullptr, 0)) {
    VLOG_ERROR("CVandrelInst::writeToImageFile", "Failed to create/open %s file", dir.c_str());
    return 1;
  }

  if (!WriteOffl(dir + "/OFFLImage", text, offsetsText_, base_, buildTotal_)) return 1;
  building_ = false;
  return 0;
}

bool CGlobalMem::WriteOffl(const std::string& path, const std::string& text, const std::string& offsetsIn,
                           const uint8_t* image, size_t size) {
  const std::string& name = owner_->DisplayName();
  // The offsets text ends in line ends enough to start the image on an 8-byte boundary of the file, so that a
  // mapped image holds its records aligned.
  std::string offsetsText = offsetsIn;
  while ((28 + name.size() + text.size() + offsetsText.size()) % 8 != 0) offsetsText.push_back('\n');
  const std::string config1 = Enciphered(text), offsets = Enciphered(offsetsText);
  const uint64_t total64 = 28ull + name.size() + config1.size() + offsets.size() + size;
  if (total64 > UINT32_MAX) {
    VLOG_ERROR("CGlobalMem::rewriteOFFLImage", "The one-file image would exceed 4 GiB");
    return false;
  }
  std::string offl;
  Put32(offl, static_cast<uint32_t>(total64));
  PutFloat(offl, kImageVersion);
  Put32(offl, static_cast<uint32_t>(name.size()));
  offl += name;
  Put32(offl, static_cast<uint32_t>(config1.size()));
  offl += config1;
  Put32(offl, static_cast<uint32_t>(offsets.size()));
  offl += offsets;
  Put32(offl, static_cast<uint32_t>(size));
  PutFloat(offl, kImageVersion);
  VLOG_TRACE("CGlobalMem::rewriteOFFLImage", "Writing One File Fast Load Image file (%s)", path.c_str());
  VLOG_TRACE("CGlobalMem::rewriteOFFLImage", "OFFLImage file size = %u", static_cast<unsigned>(total64));
  if (!WriteFile(path, offl, image, size)) {
    VLOG_ERROR("CGlobalMem::rewriteOFFLImage", "Failed to create/open %s file", path.c_str());
    return false;
  }
  return true;
}

}  // namespace zelora::engine
