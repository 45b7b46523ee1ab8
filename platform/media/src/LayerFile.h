// Reading a small file named by a system path through the window layer's file functions (win/files.h), so
// that '\', "..", relative paths and the data folder apply. Internal to the media layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelora::media {

enum class LayerFileResult { kOk, kMissing, kTooBig };

LayerFileResult ReadLayerFile(std::u16string_view path, size_t maxBytes, std::vector<uint8_t>* out);

}  // namespace zelora::media
