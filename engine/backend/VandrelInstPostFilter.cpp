// The post filter: a fixed recursive filter from the voice's "post_filter" file, run over the output before
// it is streamed. The file is outside input: both lengths lie in 1..256, every coefficient is finite, and a
// first denominator coefficient of 0 is refused.
#include <cmath>
#include <cstdio>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr const char* kPostFilterInit = "CVandrelInst::post_filter_init";
constexpr int kMaxTaps = 256;

bool ReadCoefficients(FILE* f, std::vector<double>& out) {
  int n = 0;
  if (fscanf(f, "%d", &n) != 1 || n < 1 || n > kMaxTaps) return false;
  out.assign(static_cast<size_t>(n), 0.0);
  for (double& v : out) {
    if (fscanf(f, "%lf", &v) != 1 || !std::isfinite(v)) return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<PostFilter> CVandrelInst::post_filter_init() {
  std::optional<std::string> name = GetSynthInfoFile("post_filter");
  if (!name) {
    VLOG_ERROR(kPostFilterInit, "post_filter not specified in DDINF");
    return nullptr;
  }
  FILE* f = voiceFiles_.Open(*name, /*binary=*/false);
  if (!f) {
    VLOG_ERROR(kPostFilterInit, "Problem opening post_filter file %s", name->c_str());
    return nullptr;
  }
  auto filter = std::make_unique<PostFilter>();
  const bool num = ReadCoefficients(f, filter->num);
  const bool den = num && ReadCoefficients(f, filter->den);
  fclose(f);
  if (!num) {
    VLOG_ERROR(kPostFilterInit, "Problem reading F->num from post_filter file %s", name->c_str());
    return nullptr;
  }
  if (!den) {
    VLOG_ERROR(kPostFilterInit, "Problem reading F->den from post_filter file %s", name->c_str());
    return nullptr;
  }
  if (filter->den[0] == 0) {
    VLOG_ERROR(kPostFilterInit, "The first denominator coefficient of post_filter file %s is 0", name->c_str());
    return nullptr;
  }
  filter->buf.assign(filter->num.size(), 0.0);
  return filter;
}

int CVandrelInst::post_filter(long end, long start, int16_t* y) {
  if (!postFilter_) {
    postFilter_ = post_filter_init();
    if (!postFilter_) {
      VLOG_ERROR("CVandrelInst::post_filter", "Problem calling post_filter_init()");
      return 1;
    }
  }
  PostFilter& F = *postFilter_;
  const size_t lnum = F.num.size(), lden = F.den.size();
  for (long n = start; n < end; ++n) {
    for (size_t i = lnum - 1; i >= 1; --i) F.buf[i] = F.buf[i - 1];
    F.buf[0] = y[n];
    double sum = 0;
    for (size_t i = 0; i < lnum; ++i) sum += F.num[i] * F.buf[i];
    for (size_t i = 1; i < lden && n - static_cast<long>(i) >= 0; ++i) sum -= F.den[i] * y[n - static_cast<long>(i)];
    sum /= F.den[0];
    sum = std::fmin(32760.0, std::fmax(-32760.0, sum));
    y[n] = static_cast<int16_t>(sum);
  }
  return 0;
}

}  // namespace zelora::engine
