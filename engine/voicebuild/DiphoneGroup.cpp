#include "DiphoneGroup.h"

#include "MuLaw.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zelora::engine::voicebuild {

namespace {

constexpr uint64_t kMaxFile = 256u << 20;
constexpr int kMaxFrames = 100000;
constexpr size_t kMaxHeader = 8192;

uint32_t Big32(const char* p) {
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(u[0]) << 24 | static_cast<uint32_t>(u[1]) << 16 | static_cast<uint32_t>(u[2]) << 8 | u[3];
}

float Little(const char* p) {
  float f;
  memcpy(&f, p, 4);
  return f;
}

}  // namespace

bool CDiphoneGroup::Fail(const std::string& why) {
  error_ = why;
  return false;
}

bool CDiphoneGroup::Open(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<uint64_t>(size) > kMaxFile) return Fail(path + " is empty or too large");
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) return Fail("cannot read " + path);
  return OpenBytes(std::move(bytes));
}

bool CDiphoneGroup::OpenBytes(std::string bytes) {
  bytes_ = std::move(bytes);
  index_.clear();
  if (bytes_.compare(0, 14, "EST_File index") != 0) return Fail("not a diphone collection (no index)");
  const size_t head = bytes_.find("EST_Header_End\n");
  const size_t data = bytes_.find("EST_File Track");
  if (head == std::string::npos || data == std::string::npos || data < head) {
    return Fail("the index has no end or no data follows");
  }
  base_ = data;
  std::istringstream lines(bytes_.substr(head + 15, data - head - 15));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream f(line);
    DiphoneIndexEntry e;
    long long track = -1, residual = -1;
    if (!(f >> e.name >> track >> residual >> e.boundaryFrame) || track < 0 || residual < 0 ||
        static_cast<uint64_t>(track) >= bytes_.size() - base_ ||
        static_cast<uint64_t>(residual) >= bytes_.size() - base_ || e.boundaryFrame < 0 || e.name.size() > 32) {
      return Fail("bad index line: " + line.substr(0, 80));
    }
    e.track = base_ + static_cast<uint64_t>(track);
    e.residual = base_ + static_cast<uint64_t>(residual);
    index_.push_back(std::move(e));
  }
  if (index_.empty()) return Fail("the index lists no diphone");
  return true;
}

bool CDiphoneGroup::ReadTrack(uint64_t at, Diphone* out) {
  if (bytes_.compare(at, 14, "EST_File Track") != 0) return Fail(out->name + ": no track at its offset");
  const size_t end = bytes_.find("EST_Header_End\n", at);
  if (end == std::string::npos || end - at > kMaxHeader) return Fail(out->name + ": track header without end");
  std::istringstream head(bytes_.substr(at, end - at));
  std::string key, value;
  int frames = -1, channels = -1;
  std::string order;
  while (head >> key) {
    std::getline(head, value);
    if (key == "NumFrames") frames = atoi(value.c_str());
    if (key == "NumChannels") channels = atoi(value.c_str());
    if (key == "ByteOrder") order = value.substr(value.find_first_not_of(' '));
  }
  if (frames <= 0 || frames > kMaxFrames || channels != kOrder + 1 || order != "01") {
    return Fail(out->name + ": track is not 17 little-endian channels");
  }
  const uint64_t data = end + 15;
  const uint64_t frameBytes = 4u * (2 + static_cast<uint64_t>(channels));
  if (static_cast<uint64_t>(frames) * frameBytes > bytes_.size() - data) return Fail(out->name + ": track runs past the file");
  out->frames.resize(static_cast<size_t>(frames));
  float last = -1;
  for (int i = 0; i < frames; ++i) {
    const char* p = bytes_.data() + data + static_cast<uint64_t>(i) * frameBytes;
    DiphoneFrame& f = out->frames[static_cast<size_t>(i)];
    f.time = Little(p);
    for (int k = 0; k < kOrder; ++k) f.coef[k] = Little(p + 12 + 4 * k);
    if (!std::isfinite(f.time) || f.time <= last || f.time > 60) return Fail(out->name + ": frame times do not run forward");
    for (float c : f.coef) {
      if (!std::isfinite(c)) return Fail(out->name + ": a coefficient is not a number");
    }
    last = f.time;
  }
  return true;
}

bool CDiphoneGroup::ReadResidual(uint64_t at, Diphone* out) {
  if (at > bytes_.size() - 24 || bytes_.compare(at, 4, ".snd") != 0) return Fail(out->name + ": no residual at its offset");
  const char* p = bytes_.data() + at;
  const uint32_t offset = Big32(p + 4), size = Big32(p + 8), encoding = Big32(p + 12), rate = Big32(p + 16),
                 channels = Big32(p + 20);
  if (encoding != 1 || rate != kRate || channels != 1 || offset < 24 || offset > bytes_.size() - at ||
      size > bytes_.size() - at - offset) {
    return Fail(out->name + ": residual is not one channel of 16000 Hz mu-law inside the file");
  }
  out->residual.resize(size);
  for (uint32_t i = 0; i < size; ++i) out->residual[i] = MuLawExpand(static_cast<uint8_t>(p[offset + i]));
  return true;
}

bool CDiphoneGroup::Read(const DiphoneIndexEntry& entry, Diphone* out) {
  *out = Diphone{};
  out->name = entry.name;
  out->boundaryFrame = entry.boundaryFrame;
  if (!ReadTrack(entry.track, out) || !ReadResidual(entry.residual, out)) return false;
  if (entry.boundaryFrame <= 0 || static_cast<size_t>(entry.boundaryFrame) >= out->frames.size()) {
    return Fail(entry.name + ": its phone boundary lies outside its frames");
  }
  return true;
}

std::vector<float> Resynthesise(const Diphone& d) {
  std::vector<float> s(d.residual.size(), 0.0f);
  size_t frame = 0;
  for (size_t n = 0; n < s.size(); ++n) {
    const float t = static_cast<float>(n) / CDiphoneGroup::kRate;
    while (frame + 1 < d.frames.size() && d.frames[frame].time < t) ++frame;
    const float* a = d.frames.empty() ? nullptr : d.frames[frame].coef;
    double v = d.residual[n];
    for (int k = 1; a && k <= CDiphoneGroup::kOrder && static_cast<size_t>(k) <= n; ++k) v += a[k - 1] * s[n - static_cast<size_t>(k)];
    // An unstable frame cannot run away: the output stays within the sample range.
    s[n] = static_cast<float>(std::fmax(-32768.0 * 4, std::fmin(32767.0 * 4, v)));
  }
  return s;
}

std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate) {
  constexpr int kHalf = 16;
  const double ratio = static_cast<double>(fromRate) / toRate;
  const double cutoff = std::fmin(1.0, 1.0 / ratio) * 0.95;
  const size_t n = static_cast<size_t>(std::floor(in.size() / ratio));
  std::vector<float> out(n);
  for (size_t m = 0; m < n; ++m) {
    const double x = m * ratio;
    const long c = static_cast<long>(std::floor(x));
    double sum = 0;
    for (long k = c - kHalf + 1; k <= c + kHalf; ++k) {
      if (k < 0 || k >= static_cast<long>(in.size())) continue;
      const double t = x - k;
      const double arg = M_PI * t * cutoff;
      const double sinc = t == 0 ? 1.0 : std::sin(arg) / arg;
      const double w = 0.42 + 0.5 * std::cos(M_PI * t / kHalf) + 0.08 * std::cos(2 * M_PI * t / kHalf);
      sum += in[static_cast<size_t>(k)] * cutoff * sinc * w;
    }
    out[m] = static_cast<float>(sum);
  }
  return out;
}

}  // namespace zelora::engine::voicebuild

namespace zelora::engine::voicebuild {

std::string BasePhone(const std::string& name) {
  std::string b;
  for (char c : name) {
    if (c != '_') b.push_back(c);
  }
  return b;
}

bool ReadDiphoneSource(const std::string& path, int rate, std::vector<SourceDiphone>* out, std::string* error) {
  CDiphoneGroup group;
  if (!group.Open(path)) {
    *error = group.Error();
    return false;
  }
  std::vector<std::vector<float>> speech;
  std::vector<Diphone> diphones;
  float peak = 1;
  for (const DiphoneIndexEntry& e : group.Index()) {
    Diphone d;
    if (!group.Read(e, &d)) {
      *error = group.Error();
      return false;
    }
    std::vector<float> s = Resynthesise(d);
    for (float v : s) peak = std::fmax(peak, std::fabs(v));
    speech.push_back(std::move(s));
    d.residual.clear();
    diphones.push_back(std::move(d));
  }
  const float scale = 28000.0f / peak;
  out->clear();
  for (size_t i = 0; i < diphones.size(); ++i) {
    const Diphone& d = diphones[i];
    const size_t dash = d.name.find('-');
    if (dash == std::string::npos) continue;
    for (float& v : speech[i]) v *= scale;
    const std::vector<float> r = Resample(speech[i], CDiphoneGroup::kRate, rate);
    SourceDiphone s;
    s.name = d.name;
    s.left = BasePhone(d.name.substr(0, dash));
    s.right = BasePhone(d.name.substr(dash + 1));
    s.samples.resize(r.size());
    for (size_t n = 0; n < r.size(); ++n) s.samples[n] = static_cast<int16_t>(std::lround(std::fmax(-32768.f, std::fmin(32767.f, r[n]))));
    s.boundary = static_cast<size_t>(std::lround(d.frames[static_cast<size_t>(d.boundaryFrame)].time * rate));
    const double length = static_cast<double>(s.samples.size()) / rate;
    for (const DiphoneFrame& f : d.frames) {
      if (f.time < length) s.epochs.push_back(f.time);
    }
    out->push_back(std::move(s));
  }
  return true;
}

}  // namespace zelora::engine::voicebuild
