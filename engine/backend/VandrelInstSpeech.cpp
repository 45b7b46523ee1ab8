// Speech files: the NIST, tagged PCM and mu-law writers and readers, and compressed waveform files.
//
// Speech files are outside input: a NIST header is at most 1000000 bytes of lines of at most 100 characters,
// must name one channel and byte format 01, and its samples must lie inside the file; a compressed file's
// frame count and bit counts are checked against the bytes left before anything is allocated.
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "MuLaw.h"
#include "StdioFile.h"
#include "VandrelInst.h"
#include "win/files.h"

namespace zelora::engine {

namespace {

constexpr long kNistHeader = 1024;
constexpr long kMaxNistHeader = 1000000;

StdioFile Open(const std::string& path, const char* mode) { return StdioFile(win::OpenFile(path.c_str(), mode)); }

long FileSize(FILE* f) {
  struct stat st{};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long>(st.st_size);
}

bool WriteShorts(FILE* f, const std::vector<int16_t>& s) {
  return s.empty() || fwrite(s.data(), sizeof(int16_t), s.size(), f) == s.size();
}

// The name with its last extension (after the last '.' of the last path component) replaced.
std::string WithExtension(const std::string& name, const char* ext) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? name.substr(0, dot) : name) + ext;
}

}  // namespace

std::string NistHeader(const wav_info& w) {
  int16_t sum = 0;
  for (int16_t s : w.samples) sum = static_cast<int16_t>(sum + s);
  char text[kNistHeader + 1];
  int n = snprintf(text, sizeof text,
                   "NIST_1A\n   1024\nchannel_count -i %ld\nsample_rate -i %ld\nsample_count -i %ld\n"
                   "sample_n_bytes -i %ld\nsample_checksum -i %hd\nsample_byte_format -s%ld %s\n"
                   "sample_coding -s%ld %s\nend_head\n",
                   1L, static_cast<long>(w.sampleRate), static_cast<long>(w.samples.size()), 2L, sum, 2L, "01", 3L,
                   "pcm");
  std::string h(text, static_cast<size_t>(n));
  h.resize(kNistHeader, '\n');
  return h;
}

bool WriteNistFile(const std::string& path, const wav_info& w) {
  StdioFile f = Open(path, "wb");
  if (!f) {
    VLOG_ERROR("CVandrelInst::write_NIST", "Problem opening NIST output file %s", path.c_str());
    return false;
  }
  const std::string head = NistHeader(w);
  if (fwrite(head.data(), 1, head.size(), f.get()) != head.size() || !WriteShorts(f.get(), w.samples) ||
      fclose(f.release()) != 0) {
    VLOG_ERROR("CVandrelInst::write_NIST", "Problem writing NIST output data in file %s", path.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<wav_info> CVandrelInst::alloc_wav_info(int) { return std::make_unique<wav_info>(); }

int CVandrelInst::write_NIST(wav_info& w) {
  std::string path;
  for (int n = 0;; ++n) {
    path = outputDir + "/" + outputStem + std::to_string(n) + ".NIST";
    struct stat st{};
    if (stat(win::MapFullPath(path, win::PathUse::kRead).c_str(), &st) != 0) break;
  }
  if (!WriteNistFile(path, w)) return 1;
  w.name = path;
  return 0;
}

int CVandrelInst::write_PCM(const wav_info& w) {
  const char* method = "CVandrelInst::write_PCM";
  const std::string path = WithExtension(w.name, ".PCM");
  StdioFile f = Open(path, "wb");
  if (!f) {
    VLOG_ERROR(method, "Problem opening PCM output file %s", path.c_str());
    return 1;
  }
  char tag[24];
  snprintf(tag, sizeof tag, "PCM%-5d", w.sampleRate / 1000);  // 8 bytes for rates below 100 MHz
  const int32_t count[2] = {static_cast<int32_t>(w.samples.size()), static_cast<int32_t>(w.samples.size())};
  if (fwrite(tag, 1, 8, f.get()) != 8 || fwrite(count, sizeof count, 1, f.get()) != 1) {
    VLOG_ERROR(method, "Problem writing PCM format header");
    return 1;
  }
  if (!WriteShorts(f.get(), w.samples) || fclose(f.release()) != 0) {
    VLOG_ERROR(method, "Problem writing PCM output data in file %s", path.c_str());
    return 1;
  }
  return 0;
}

std::vector<uint8_t> CVandrelInst::linear2ulaw_data(const wav_info& w) {
  std::vector<uint8_t> codes(w.samples.size());
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = MuLawCode(w.samples[i]);
  return codes;
}

int CVandrelInst::write_mulaw(const wav_info& w) {
  const char* method = "CVandrelInst::write_mulaw";
  // The copy made with the utterance, when there is one.
  const std::vector<uint8_t> codes = w.mulaw.size() == w.samples.size() ? w.mulaw : linear2ulaw_data(w);
  const std::string path = WithExtension(w.name, ".ulaw");
  StdioFile f = Open(path, "wb");
  if (!f) {
    VLOG_ERROR(method, "Problem opening mulaw output file %s", path.c_str());
    return 1;
  }
  if ((!codes.empty() && fwrite(codes.data(), 1, codes.size(), f.get()) != codes.size()) ||
      fclose(f.release()) != 0) {
    VLOG_ERROR(method, "Problem writing mulaw output data in file %s", path.c_str());
    return 1;
  }
  return 0;
}

std::unique_ptr<wav_info> CVandrelInst::read_speech_file(const std::string& path, int plain) {
  const char* method = "CVandrelInst::read_speech_file";
  char head[8];
  {
    StdioFile f = Open(path, "rb");
    if (!f) {
      VLOG_ERROR(method, "Problem opening input file %s", path.c_str());
      return nullptr;
    }
    if (fread(head, 1, 8, f.get()) != 8) {
      VLOG_ERROR(method, "Problem reading input file %s", path.c_str());
      return nullptr;
    }
  }
  if (memcmp(head, "PCM", 3) == 0) return read_PCM_file(path, plain);
  if (memcmp(head, "NIST", 4) == 0) return read_NIST_file(path, plain);
  VLOG_ERROR(method, "Input file %s must be either NIST or ORV PCM format", path.c_str());
  return nullptr;
}

bool CVandrelInst::load_shorts(FILE* f, wav_info& w, long count) {
  const char* method = "CVandrelInst::load_shorts";
  try {
    w.samples.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    VLOG_ERROR(method, "Problem allocating short data array");
    return false;
  }
  if (count > 0 && fread(w.samples.data(), sizeof(int16_t), w.samples.size(), f) != w.samples.size()) {
    VLOG_ERROR(method, "Problem reading short data");
    return false;
  }
  return true;
}

std::unique_ptr<wav_info> CVandrelInst::read_NIST_file(const std::string& path, int) {
  const char* method = "CVandrelInst::read_NIST_file";
  const char* p = path.c_str();
  StdioFile f = Open(path, "rb");
  if (!f) {
    VLOG_ERROR(method, "Problem opening input file %s", p);
    return nullptr;
  }
  char line[128];
  long headerSize = -1;
  if (!fgets(line, sizeof line, f.get()) || !fgets(line, sizeof line, f.get()) ||
      sscanf(line, "%ld", &headerSize) != 1) {
    VLOG_ERROR(method, "Problem reading header from file %s", p);
    return nullptr;
  }
  if (headerSize < 0 || headerSize > kMaxNistHeader) {
    VLOG_ERROR(method, "Very suspicous header size in %s, aborting", p);
    return nullptr;
  }
  if (headerSize != kNistHeader) VLOG_WARN(method, "Header size not 1024 bytes in %s", p);
  long rate = -1, count = -1, channels = -1;
  std::string format;
  bool ended = false;
  while (ftell(f.get()) < headerSize && fgets(line, 101, f.get())) {
    if (strncmp(line, "end_head", 8) == 0) {
      ended = true;
      break;
    }
    char name[101], type[101], value[101];
    if (sscanf(line, "%100s %100s %100s", name, type, value) != 3) continue;
    const auto number = [&value]() { return strtol(value, nullptr, 10); };
    if (strcmp(name, "sample_rate") == 0) rate = number();
    if (strcmp(name, "sample_count") == 0) count = number();
    if (strcmp(name, "channel_count") == 0) channels = number();
    if (strcmp(name, "sample_byte_format") == 0) format = value;
  }
  if (!ended) {
    VLOG_ERROR(method, "Problem reading header from file %s", p);
    return nullptr;
  }
  const char* missing = rate < 0     ? "No sample rate specified in file %s"
                        : count < 0  ? "No sample count specified in file %s"
                        : channels < 0 ? "No channel count specified in file %s"
                        : format.empty() ? "No sample byte format specified in file %s"
                                         : nullptr;
  if (missing) {
    VLOG_ERROR(method, missing, p);
    return nullptr;
  }
  if (channels != 1) {
    VLOG_ERROR(method, "Data must be single channel %s", p);
    return nullptr;
  }
  if (format != "01") {
    VLOG_ERROR(method, "sample_byte_format in file %s must be 01 when running on NT", p);
    return nullptr;
  }
  const long size = FileSize(f.get());
  if (size < headerSize || fseek(f.get(), headerSize, SEEK_SET) != 0) {
    VLOG_ERROR(method, "Problem fseeking to data in file %s", p);
    return nullptr;
  }
  if (count > (size - headerSize) / 2 || rate > INT32_MAX) {
    VLOG_ERROR(method, "Problem reading the shorts from disk in file %s", p);
    return nullptr;
  }
  auto w = alloc_wav_info(1);
  w->name = path;
  w->sampleRate = static_cast<int32_t>(rate);
  if (!load_shorts(f.get(), *w, count)) {
    VLOG_ERROR(method, "Problem reading the shorts from disk in file %s", p);
    return nullptr;
  }
  return w;
}

std::unique_ptr<wav_info> CVandrelInst::read_PCM_file(const std::string& path, int) {
  const char* method = "CVandrelInst::read_PCM_file";
  const char* p = path.c_str();
  StdioFile f = Open(path, "rb");
  char tag[9] = {};
  if (!f || fread(tag, 1, 8, f.get()) != 8) {
    VLOG_ERROR(method, "Problem reading file %s", p);
    return nullptr;
  }
  char* end = nullptr;
  const long kHz = strtol(tag + 3, &end, 10);
  if (end == tag + 3 || kHz <= 0) {
    VLOG_ERROR(method, "Problem obtaining sample rate from file %s", p);
    return nullptr;
  }
  // 8 reads as 8000 Hz, the rate at which this engine writes such a file.
  const long rate = kHz == 8 ? 8000 : kHz == 11 ? 11025 : kHz == 16 ? 16000 : kHz == 22 ? 22050
                    : kHz == 44 ? 44100 : kHz;
  const long size = FileSize(f.get());
  if (size < 16) {
    VLOG_ERROR(method, "Problem finding end of data in file %s", p);
    return nullptr;
  }
  if (fseek(f.get(), 16, SEEK_SET) != 0) {
    VLOG_ERROR(method, "Problem finding start of data in file %s", p);
    return nullptr;
  }
  auto w = alloc_wav_info(1);
  w->name = path;
  w->sampleRate = static_cast<int32_t>(rate);
  if (!load_shorts(f.get(), *w, (size - 16) / 2)) return nullptr;
  return w;
}

std::unique_ptr<C_wav> CVandrelInst::read_Cwaveform(const std::string& path, int) {
  const char* method = "CVandrelInst::read_Cwaveform";
  StdioFile f = Open(path, "rb");
  if (!f) {
    VLOG_ERROR(method, "Problem opening input file %s", path.c_str());
    return nullptr;
  }
  const long size = FileSize(f.get());
  auto c = std::make_unique<C_wav>();
  c->name = path;
  int32_t frames = 0;
  if (fread(&frames, 4, 1, f.get()) != 1 || frames < 0 || frames > (size - 4) / 2) {
    VLOG_ERROR(method, "Problem reading num_frames from disk.");
    return nullptr;
  }
  c->frames.resize(static_cast<size_t>(frames));
  for (C_wav::Frame& fr : c->frames) {
    uint16_t bits = 0;
    if (fread(&bits, 2, 1, f.get()) != 1) {
      VLOG_ERROR(method, "Problem reading num_bits from disk");
      return nullptr;
    }
    fr.bits = bits;
    const size_t bytes = static_cast<size_t>((static_cast<int>(bits) - 1) / 8 + 1);
    if (static_cast<long>(bytes) > size - ftell(f.get())) {
      VLOG_ERROR(method, "Problem reading binseq from disk.");
      return nullptr;
    }
    fr.data.resize(bytes);
    if (bytes > 0 && fread(fr.data.data(), 1, bytes, f.get()) != bytes) {
      VLOG_ERROR(method, "Problem reading binseq from disk.");
      return nullptr;
    }
  }
  return c;
}

int CVandrelInst::DecodeCWav(const C_wav& c, decom& d, const HuffTree* trees[3], wav_info* w) {
  const size_t n = static_cast<size_t>(std::max(d.frameLength, 0));
  w->name = c.name;
  w->sampleRate = sampleRate;
  w->samples.assign(c.frames.size() * n, 0);
  for (size_t k = 0; k < c.frames.size(); ++k) {
    if (decompress_frame(c.frames[k], d, trees, w->samples.data() + k * n) != 0) return static_cast<int>(k);
  }
  return -1;
}

std::unique_ptr<wav_info> CVandrelInst::preload_Cwaveform(const std::string& path, int plain, decom& d,
                                                          const HuffTree* trees[3], long* totalSamples) {
  std::unique_ptr<C_wav> c = read_Cwaveform(path, plain);
  if (!c) return nullptr;
  auto w = alloc_wav_info(plain);
  const int bad = DecodeCWav(*c, d, trees, w.get());
  if (bad >= 0) {
    VLOG_ERROR("CVandrelInst::preload_Cwaveform", "problem in file %s, frame number = %d", path.c_str(), bad);
    return nullptr;
  }
  if (totalSamples) *totalSamples += static_cast<long>(w->samples.size());
  free_C_wav(std::move(c));
  return w;
}

void CVandrelInst::free_C_wav(std::unique_ptr<C_wav> record) { record.reset(); }

}  // namespace zelora::engine
