// CGlobalMem: the voice memory image of an engine instance, one arena of voice data.
//
// Voice data refer to each other by 32-bit offsets from the arena's start, so an image is the arena as it
// stands: written once by a build, mapped read-only at load (no rebasing), and loading costs the mapping only.
// Named blocks let a loader find "its" block: a build records each block's offset in the offsets text, and a
// loaded image answers a name found there with the stored block.
//
// Images are built only on request (the voice builder names an output folder); loading a voice never writes
// into its dataset folder. Without an image the voice loads from its data files.
//
// Image files (numbers 32-bit little-endian):
//   "ReadOnlyMemoryImage"   size, float version 31.0, then size bytes
//   "ReadOnlyMemoryOffset"  "OFFSET" and three tabs, " FastLoadImageVersion=31.00", then " <name>=<offset>"
//   "OFFLImage"             total, version, name length and name, configuration length and text, offsets
//                           length and text (both through the runtime's encipher service), image size,
//                           version, the image. Every length is checked against the total.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Param.h"

namespace zelora::engine {

class CVandrelInst;

constexpr float kImageVersion = 31.0f;

// The parsed header of a one-file image.
struct OfflHeader {
  uint32_t total = 0;
  float version = 0;
  std::string name;
  std::string config;   // deciphered
  std::string offsets;  // deciphered
  uint32_t imageSize = 0;
  float imageVersion = 0;
  const uint8_t* image = nullptr;  // inside the parsed bytes
};

// Parses a one-file image of `size` bytes; false when the header's total differs from `size` or any length
// runs past it.
bool ParseOfflImage(const uint8_t* bytes, size_t size, OfflHeader* out);
// The header's total, read from the first four bytes of a one-file image held by the runtime (0 when null).
uint32_t OfflImageTotal(const void* image);

class CGlobalMem {
 public:
  explicit CGlobalMem(CVandrelInst* owner) : owner_(owner) {}
  ~CGlobalMem();
  CGlobalMem(const CGlobalMem&) = delete;
  CGlobalMem& operator=(const CGlobalMem&) = delete;

  // Named block: 0 a fresh block, 1 a block of a loaded image (its contents valid), 2 failure.
  int getNamedBlock(size_t count, size_t size, const char* name, void** out);
  bool hasBlockOffset(const char* name);
  // getNamedBlock when a read image is in memory, else 3.
  int lookupBlock(size_t count, size_t size, const char* name, void** out);
  bool isImageLoaded() const { return imageLoaded_; }
  // 1 for an empty dataset name or when a read image is in memory (marking it loaded), else 3.
  int markImageLoaded(const char* dataset);

  // Reads "ReadOnlyMemoryImage" of the dataset folder when the configuration names it; 0, or 1 on failure.
  int loadImages(const char* dataset);
  // The image of a one-file image held in memory (or mapped from a file); 0, or 2 on a size mismatch.
  int getOFFLImageReadOnlyMemory(const uint8_t* image, uint32_t size, float version);
  // Maps a one-file image file read-only and parses its header (the mapping lives as long as this manager).
  bool MapOfflFile(const std::string& path, OfflHeader* out);
  // An offsets reader over a buffer, stanza "OFFSET". 1, or 0 when it cannot be made.
  int loadOffsets(const char* buffer, size_t length);

  // Starts a build into `folder` (the voice builder's request): named blocks are carved from a zeroed arena
  // of `maxBytes` and recorded.
  bool StartBuild(const std::string& folder, size_t maxBytes);
  // Ends a build: writes the three image files and "synthInfo" with the build's items into the build folder.
  // 0 on success, 1 on failure.
  int writeImages(const char* dataset);
  // Writes a one-file image of `size` bytes at `image` with the configuration and offsets texts to `path`
  // (the display name is the voice's). False on failure (logged).
  bool WriteOffl(const std::string& path, const std::string& config, const std::string& offsets, const uint8_t* image,
                 size_t size);
  // The offsets text of the image read back (empty when none).
  const std::string& LoadedOffsets() const { return loadedOffsets_; }

  // The phrase-splice image: blocks for splice files, carved in order from their own memory. A build
  // (on request) collects them and writes "PSReadOnlyMemoryImage"; a voice whose configuration names that file
  // maps it read-only. 0 a fresh block, 1 a block of a read image, 2 failure.
  int GetSpliceBlock(size_t count, size_t size, void** out);
  void SetSpliceSize(long size, bool build) { spliceSize_ = size, spliceBuild_ = build; }
  long SpliceSize() const { return spliceSize_; }
  size_t SplicePosition() const { return splicePos_; }
  bool SpliceBuilding() const { return spliceBuild_; }
  // Maps "PSReadOnlyMemoryImage" of the folder as the splice memory; 0, or 2 when missing or of another size.
  int getPSReadOnlyMemory(const char* dataset);

  bool Building() const { return building_; }
  bool FastLoad() const { return fastLoad_; }
  void SetFastLoad(bool on) { fastLoad_ = on; }
  void SetReadOnlySize(long size) { readOnlySize_ = size; }
  long ReadOnlySize() const { return readOnlySize_; }
  const uint8_t* Base() const { return base_; }
  size_t BuildTotal() const { return buildTotal_; }
  float Version() const { return version_; }

 private:
  void ReleaseArena();
  bool MapFile(const std::string& path);
  std::string BlockName(const char* name) const;
  // Reads the splice image when the configuration names it; false when it is missing or of another size.
  bool LoadSplice(const char* dataset);

  CVandrelInst* owner_;
  bool imageLoaded_ = false;
  size_t buildTotal_ = 0;
  long readOnlySize_ = -1;
  uint8_t* base_ = nullptr;
  bool readFromFile_ = false;
  bool building_ = false;
  bool fastLoad_ = false;
  float version_ = kImageVersion;
  std::unique_ptr<Param> offsets_;
  std::string offsetsText_;  // the offsets text of a build
  std::string loadedOffsets_;
  std::string buildFolder_;
  // How the arena is held: a mapping of a file, a heap block, or memory the runtime keeps.
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
  uint8_t* heapArena_ = nullptr;
  // The splice image.
  long spliceSize_ = -1;
  size_t splicePos_ = 0;
  size_t spliceUsed_ = 0;
  bool spliceBuild_ = false;
  uint8_t* spliceBase_ = nullptr;
  bool spliceHeap_ = false;  // spliceBase_ is ours to free, else a mapping
  size_t spliceMappingSize_ = 0;
  std::vector<void*> looseBlocks_;  // blocks that did not fit, freed with the manager
};

}  // namespace zelora::engine
