#include "VandrelWrap.h"

#include <cstring>
#include <vector>

#include "EngineLog.h"

namespace zelora::engine {

namespace {
constexpr const char* kSet = "VandrelWrap::setActiveInstance";

VandrelWrap* Self(TsiPlugin* p) { return static_cast<VandrelWrap*>(p); }

template <class F>
void Store(TsiPlugin* self, CVandrelInst::Callback<F> CVandrelInst::*slot, F fn, uint32_t user) {
  if (CVandrelInst* inst = Self(self)->Active()) inst->*slot = CVandrelInst::Callback<F>{fn, user};
}
}  // namespace

const TsiPluginOps VandrelWrap::kOps = {
    [](TsiPlugin* s, int id, int* out) { return Self(s)->query(id, out); },
    [](TsiPlugin* s) { return Self(s)->AddRef(); },
    [](TsiPlugin* s) { return Self(s)->Release(); },
    [](TsiPlugin* s, TsiPluginAudioFn f, uint32_t u) { Store(s, &CVandrelInst::audioCallback, f, u); },
    [](TsiPlugin* s, TsiPluginIndexFn f, uint32_t u) { Store(s, &CVandrelInst::charIndexCallback, f, u); },
    [](TsiPlugin* s, TsiPluginIndexFn f, uint32_t u) { Store(s, &CVandrelInst::wordIndexCallback, f, u); },
    [](TsiPlugin* s, TsiPluginPhonemeFn f, uint32_t u) { Store(s, &CVandrelInst::phonemeCallback, f, u); },
    [](TsiPlugin* s, TsiPluginUserIndexFn f, uint32_t u) { Store(s, &CVandrelInst::userIndexCallback, f, u); },
    [](TsiPlugin* s, const char* d, int a, const void* i, int b) { return Self(s)->setActiveInstance(d, a, i, b); },
    [](TsiPlugin* s, const char* t) { return Self(s)->command(t); },
    [](TsiPlugin* s, int id, double v) { return Self(s)->setParameter(id, v); },
    [](TsiPlugin* s, int id) { return Self(s)->getParameter(id); },
    [](TsiPlugin* s, const void* i, int* l, int* r) { return Self(s)->setDatasetLanguage(i, l, r); },
    [](TsiPlugin* s, TsiPluginEndFn f, uint32_t u) { Store(s, &CVandrelInst::sixthCallback, f, u); },
    [](TsiPlugin* s, int id, const char* t) { return Self(s)->SetParameterText(id, t); },
};

VandrelWrap::VandrelWrap() { ops = &kOps; }
VandrelWrap::~VandrelWrap() = default;

int VandrelWrap::query(int id, int* out) {
  if (out) *out = 0;
  return id == TSI_PLUGIN_QUERY_ID ? 1 : 0;
}

int VandrelWrap::AddRef() { return ++refs_; }

int VandrelWrap::Release() {
  if (--refs_ > 0) return refs_;
  delete this;
  return 0;
}

VandrelInstData* VandrelWrap::createVandrelInstData(const char* dataset) {
  VLOG_TRACE("VandrelWrap::createVandrelInstData", "Current Instance Count is %d", entry_ ? 1 : 0);
  VLOG_TRACE("VandrelWrap::createVandrelInstData", "Creating a new Vandrel Instance, dataset=%s",
             dataset ? dataset : "(null)");
  auto record = std::make_unique<VandrelInstData>();
  record->instance = std::make_unique<CVandrelInst>();
  if (dataset) record->dataset = std::string(dataset);
  ++created_;
  // Only one instance is kept: the previous voice goes.
  active_ = nullptr;
  orphan_.reset();
  entry_ = std::move(record);
  entry_->active = true;
  VLOG_TRACE(kSet, "%s dataset is the active Vandrel Instance.", dataset ? dataset : "(null)");
  active_ = entry_.get();
  return active_;
}

int VandrelWrap::setActiveInstance(const char* dataset, int first, const void* image, int second) {
  if (!dataset && !image) return 1;
  if (dataset && entry_ && entry_->dataset && *entry_->dataset == dataset) {
    if (!entry_->initialised) return 1;
    entry_->active = true;
    VLOG_TRACE(kSet, "%s dataset is the active Vandrel Instance.", dataset);
    active_ = entry_.get();
    return 0;
  }
  VandrelInstData* record = createVandrelInstData(dataset);
  if (!record || !record->instance) return 1;
  record->instance->SetPrivateValues(first, second);
  record->initialised = record->instance->tts_init(dataset, image) == 0;
  return record->initialised ? 0 : 1;
}

int VandrelWrap::command(const char* text) {
  CVandrelInst* inst = Active();
  if (!text || !*text || !inst) return 0;
  const size_t n = strlen(text);
  if (text[0] == '*') {
    std::vector<char> buffer(text, text + n + 1);
    inst->ReuseSamples(inst->synthesise(buffer.data(), buffer.size()));
  } else {
    // NUL, the text, NUL NUL: the runtime's phrase buffer.
    std::vector<char> buffer(n + 3, '\0');
    memcpy(buffer.data() + 1, text, n);
    inst->ReuseSamples(inst->synthesise(buffer.data(), buffer.size()));
  }
  return inst->LastFailed() ? 1 : 0;
}

int VandrelWrap::setParameter(int id, double value) {
  CVandrelInst* inst = Active();
  return inst ? inst->setParameter(id, value) : 0;
}

int VandrelWrap::SetParameterText(int id, const char* text) {
  CVandrelInst* inst = Active();
  return inst ? inst->SetParameterText(id, text) : 0;
}

double VandrelWrap::getParameter(int id) {
  CVandrelInst* inst = Active();
  return inst ? inst->getParameter(id) : 0.0;
}

int SnapSampleRate(long rate) {
  if (rate == 0) return 0;
  for (long standard : {8000L, 11025L, 22050L}) {
    const long d = standard / 100;
    if (rate > standard - d && rate < standard + d) return static_cast<int>(standard);
  }
  return rate > INT32_MAX ? INT32_MAX : rate < INT32_MIN ? INT32_MIN : static_cast<int>(rate);
}

int VandrelWrap::setDatasetLanguage(const void* image, int* language, int* sampleRate) {
  if (!image || !language || !sampleRate) return 0;
  OfflHeader header;
  if (!ParseOfflImage(static_cast<const uint8_t*>(image), OfflImageTotal(image), &header)) return 0;
  if (header.config.empty()) return 0;
  Param reader;
  reader.init(header.config.data(), header.config.size());
  if (reader.selectStanza("SYNTH")) {
    auto asInt = [](const std::optional<std::string>& v) { return v ? strtol(v->c_str(), nullptr, 0) : 0L; };
    const long lang = asInt(reader.getItem("language"));
    *language = lang > INT32_MAX ? INT32_MAX : lang < INT32_MIN ? INT32_MIN : static_cast<int>(lang);
    *sampleRate = SnapSampleRate(asInt(reader.getItem("sample_rate")));
  }
  return 1;
}

}  // namespace zelora::engine
