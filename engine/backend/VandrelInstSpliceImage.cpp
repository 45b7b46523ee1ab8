// The splice dictionary kept in the phrase-splice image: a voice whose image is built with phrase splicing on
// gets its permanent table (entries, words, recorded prosody) and its pitch filter written into the image, and
// a voice loaded from that image takes them from it instead of reading its splice files again.
//
// The table is two blocks of the image: a head (a mark, the layout's version, the table's size and the body's
// length) and the body. An image written without them (or by another layout) is recognised by its head, and the
// dictionary is then read from the splice files as before. The body is outside input: every count and length is
// checked against the bytes left, every phone against the voice's phones, and a body that does not parse whole
// leaves the table empty.
#include <cmath>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {

constexpr const char* kImage = "CVandrelInst::spliceTableToOffsets";
constexpr char kMark[4] = {'S', 'P', 'D', 'T'};
constexpr uint32_t kLayout = 1;
constexpr size_t kHead = 16;

class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  const std::string& Bytes() const { return out_; }

 private:
  void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
};

class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), left_(n) {}
  bool U8(uint8_t* v) { return Raw(v, 1); }
  bool U32(uint32_t* v) { return Raw(v, 4); }
  bool F32(float* v) { return Raw(v, 4) && std::isfinite(*v); }
  bool F64(double* v) { return Raw(v, 8) && std::isfinite(*v); }
  bool Str(std::string* s) {
    uint32_t n = 0;
    if (!U32(&n) || n > left_) return false;
    s->assign(reinterpret_cast<const char*>(p_), n);
    p_ += n, left_ -= n;
    return true;
  }
  // A count of items of at least `least` bytes each that the bytes left can hold.
  bool Count(uint32_t* n, size_t least) { return U32(n) && *n <= left_ / least; }
  bool Done() const { return left_ == 0; }

 private:
  bool Raw(void* v, size_t n) {
    if (left_ < n) return false;
    memcpy(v, p_, n);
    p_ += n, left_ -= n;
    return true;
  }
  const uint8_t* p_;
  size_t left_;
};

}  // namespace

std::string CVandrelInst::SpliceTableBytes() const {
  const std::string prefix = datasetDir_ + "/";
  Writer w;
  w.U32(static_cast<uint32_t>(pitchFilter_.size()));
  for (double c : pitchFilter_) w.F64(c);
  w.U32(static_cast<uint32_t>(splicePerm_.entries.size()));
  for (const SpliceEntry& e : splicePerm_.entries) {
    w.Str(e.key);
    w.U8(static_cast<uint8_t>(e.residence));
    w.U32(static_cast<uint32_t>(e.words.size()));
    for (const SpliceWord& word : e.words) {
      w.Str(word.lexeme);
      w.U8(static_cast<uint8_t>(word.kind));
      // A splice file of the voice's folder is kept relative to it, so that the image can move with the voice.
      w.Str(!datasetDir_.empty() && word.stem.compare(0, prefix.size(), prefix) == 0
                ? "./" + word.stem.substr(prefix.size())
                : word.stem);
      w.U32(static_cast<uint32_t>(word.phones.size()));
      for (const syn_phone& ph : word.phones) w.U32(static_cast<uint16_t>(ph.phone));
      w.U32(static_cast<uint32_t>(word.states.size()));
      for (const SpliceState& s : word.states) {
        w.F32(s.duration);
        w.F32(s.energy);
        w.F32(s.pitch);
      }
      w.F32(word.silence);
    }
  }
  return w.Bytes();
}

int CVandrelInst::ReadSpliceTable(const uint8_t* body, size_t size) {
  // The table is made in the order it was written, each entry at the head of its chain, as splicing made it.
  splicePerm_ = SpliceTable{};
  splicePerm_.heads.assign(static_cast<size_t>(spliceMask_) + 1, -1);
  std::vector<double> filter;
  Reader r(body, size);
  auto bad = [this](const char* what) {
    VLOG_ERROR(kImage, "The splice dictionary of the image is damaged (%s)", what);
    std::fill(splicePerm_.heads.begin(), splicePerm_.heads.end(), -1);
    splicePerm_.entries.clear();
    return 1;
  };
  uint32_t n = 0;
  if (!r.Count(&n, 8) || n % 2 == 0) return bad("pitch filter");
  filter.resize(n);
  for (double& c : filter) {
    if (!r.F64(&c)) return bad("pitch filter");
  }
  uint32_t entries = 0;
  if (!r.Count(&entries, 9)) return bad("entries");
  for (uint32_t i = 0; i < entries; ++i) {
    SpliceEntry e;
    uint8_t residence = 0;
    uint32_t words = 0;
    if (!r.Str(&e.key) || !r.U8(&residence) || !r.Count(&words, 21)) return bad("entry");
    if (residence != 'p' && residence != 'd') return bad("residence");
    for (uint32_t k = 0; k < words; ++k) {
      SpliceWord w;
      uint8_t kind = 0;
      uint32_t phones = 0, states = 0;
      if (!r.Str(&w.lexeme) || !r.U8(&kind) || !r.Str(&w.stem) || !r.Count(&phones, 4)) return bad("word");
      if (kind != 'p' && kind != 'i' && kind != 't' && kind != 'd') return bad("word kind");
      w.kind = static_cast<char>(kind);
      for (uint32_t p = 0; p < phones; ++p) {
        uint32_t id = 0;
        if (!r.U32(&id) || id >= phonegraph.numStates.size()) return bad("phone");
        syn_phone row;
        row.phone = static_cast<int16_t>(id);
        w.phones.push_back(row);
      }
      if (!r.Count(&states, 12)) return bad("states");
      w.states.resize(states);
      for (SpliceState& s : w.states) {
        if (!r.F32(&s.duration) || !r.F32(&s.energy) || !r.F32(&s.pitch)) return bad("state");
      }
      if (!r.F32(&w.silence)) return bad("silence");
      if (w.stem.compare(0, 2, "./") == 0) {
        const std::optional<std::string> full = init_prefix(w.stem.c_str());
        if (!full) return bad("splice file");
        w.stem = *full;
      }
      e.words.push_back(std::move(w));
    }
    if (e.words.empty()) return bad("entry");
    e.residence = static_cast<char>(residence);
    if (findSpliceEntry(e.key)) return bad("key twice");
    AddSpliceEntry(splicePerm_, std::move(e), /*atHead=*/true);
  }
  if (!r.Done()) return bad("trailing bytes");
  if (!findSpliceEntry(spliceDict_.silence + " ")) return bad("no silence entry");
  pitchFilter_ = std::move(filter);
  return 0;
}

CVandrelInst::SpliceBase CVandrelInst::selectDataBase() const {
  if (buildingExtension) return SpliceBase::kExtension;
  if (extensionMode_) return SpliceBase::kDataBase;
  return SpliceBase::kSpliceImage;
}

int CVandrelInst::SpliceTableFromImage() {
  if (selectDataBase() == SpliceBase::kDataBase) {
    // The table written with the extension into the voice's image: its head and body in one block.
    const std::string name = datasetDir_ + "/ext_splice_dict";
    uint32_t at = 0;
    if (!gmem_->hasBlockOffset(name.c_str()) || voiceArena.Block(kHead, 1, name.c_str(), &at) != 1) return 1;
    const uint8_t* h = voiceArena.At<uint8_t>(at, kHead);
    uint32_t layout = 0, mask = 0, length = 0;
    memcpy(&layout, h + 4, 4);
    memcpy(&mask, h + 8, 4);
    memcpy(&length, h + 12, 4);
    if (memcmp(h, kMark, 4) != 0 || layout != kLayout || mask != spliceMask_) return 1;
    const uint8_t* body = length ? voiceArena.At<uint8_t>(at + static_cast<uint32_t>(kHead), length) : nullptr;
    if (!body) {
      VLOG_ERROR(kImage, "The splice dictionary of the image is damaged (length)");
      return 1;
    }
    return ReadSpliceTable(body, length);
  }
  CGlobalMem& g = *gmem_;
  if (!g.FastLoad() || g.SpliceBuilding() || !DatasetReader()->getItem("PSReadOnlyMemoryImageFN")) return 1;
  if (g.SpliceSize() < 0 || static_cast<size_t>(g.SpliceSize()) < g.SplicePosition() + kHead) return 1;
  void* head = nullptr;
  if (getSpliceMemory(kHead, 1, &head) != 1) return 1;
  const uint8_t* h = static_cast<const uint8_t*>(head);
  uint32_t layout = 0, mask = 0, length = 0;
  memcpy(&layout, h + 4, 4);
  memcpy(&mask, h + 8, 4);
  memcpy(&length, h + 12, 4);
  if (memcmp(h, kMark, 4) != 0 || layout != kLayout) return 1;  // an image without the dictionary
  if (mask != spliceMask_) {
    VLOG_WARN(kImage, "The image's splice dictionary has another splice_hash_power; it is read from the files");
    return 1;
  }
  const size_t bytes = (static_cast<size_t>(length) + 3) & ~static_cast<size_t>(3);
  if (length == 0 || static_cast<size_t>(g.SpliceSize()) - g.SplicePosition() < bytes) {
    VLOG_ERROR(kImage, "The splice dictionary of the image is damaged (length)");
    return 1;
  }
  void* body = nullptr;
  if (getSpliceMemory(length, 1, &body) != 1) return 1;
  return ReadSpliceTable(static_cast<const uint8_t*>(body), length);
}

int CVandrelInst::spliceTableToOffsets() {
  CGlobalMem& g = *gmem_;
  if (selectDataBase() == SpliceBase::kExtension) {
    // Kept in run-time memory, which the rewritten image takes with the extension.
    extensionSpliceDict_ = 0;
    if (voiceArena.CurrentMode() != CVoiceArena::Mode::kImage) return 0;
    std::string body;
    try {
      body = SpliceTableBytes();
    } catch (const std::bad_alloc&) {
      VLOG_ERROR(kImage, "Problem allocating the splice dictionary of the image");
      return 1;
    }
    uint32_t at = 0;
    if (body.size() > UINT32_MAX - kHead || voiceArena.RuntimeBlock(kHead + body.size(), 1, &at) != 0) return 1;
    uint8_t* h = voiceArena.At<uint8_t>(at, kHead + body.size());
    const uint32_t mask = spliceMask_, length = static_cast<uint32_t>(body.size());
    memcpy(h, kMark, 4);
    memcpy(h + 4, &kLayout, 4);
    memcpy(h + 8, &mask, 4);
    memcpy(h + 12, &length, 4);
    memcpy(h + kHead, body.data(), body.size());
    extensionSpliceDict_ = at;
    return 0;
  }
  if (!g.FastLoad() || !g.SpliceBuilding()) return 0;
  std::string body;
  try {
    body = SpliceTableBytes();
  } catch (const std::bad_alloc&) {
    VLOG_ERROR(kImage, "Problem allocating the splice dictionary of the image");
    return 1;
  }
  const size_t bytes = kHead + ((body.size() + 3) & ~static_cast<size_t>(3));
  if (body.size() > UINT32_MAX || g.SpliceSize() < 0 || static_cast<size_t>(g.SpliceSize()) < g.SplicePosition() + bytes) {
    VLOG_WARN(kImage, "The splice dictionary does not fit in the splice image; the voice will read its splice files");
    return 0;
  }
  void* head = nullptr;
  void* out = nullptr;
  if (getSpliceMemory(kHead, 1, &head) != 0 || getSpliceMemory(body.size(), 1, &out) != 0) return 1;
  uint8_t* h = static_cast<uint8_t*>(head);
  const uint32_t mask = spliceMask_, length = static_cast<uint32_t>(body.size());
  memcpy(h, kMark, 4);
  memcpy(h + 4, &kLayout, 4);
  memcpy(h + 8, &mask, 4);
  memcpy(h + 12, &length, 4);
  memcpy(out, body.data(), body.size());
  return 0;
}

}  // namespace zelora::engine
