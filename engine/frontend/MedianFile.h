// Reads a voice's binary medians file: a 32-bit count, then that many 32-bit values (little-endian). The
// count must equal the tree's leaf count and the file must hold every value; nothing is allocated before the
// file's size has been checked.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "VoiceFiles.h"

namespace zelora::engine {

enum class MedianResult { kOk, kCannotOpen, kCannotRead, kMismatch };

template <class T>
MedianResult ReadMedianFile(CVoiceFiles& files, const std::string& path, int expected, std::vector<T>* out) {
  static_assert(sizeof(T) == 4, "medians are 32-bit values");
  size_t size = 0;
  FILE* f = files.Open(path, /*binary=*/true, &size);
  if (!f) return MedianResult::kCannotOpen;
  uint8_t head[4];
  MedianResult r = MedianResult::kOk;
  if (fread(head, 1, 4, f) != 4) {
    r = MedianResult::kCannotRead;
  } else {
    const uint32_t count = static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                           static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24;
    if (count != static_cast<uint32_t>(expected)) {
      r = MedianResult::kMismatch;
    } else if ((static_cast<uint64_t>(size) - 4) / 4 < count) {
      r = MedianResult::kCannotRead;
    } else {
      out->assign(count, T{});
      if (count && fread(out->data(), 4, count, f) != count) r = MedianResult::kCannotRead;
    }
  }
  fclose(f);
  return r;
}

}  // namespace zelora::engine
