// VandrelWrap: the object the runtime gets from getObject. It owns the engine instance (at most one is
// kept: choosing another dataset replaces it), forwards the runtime's text, parameters and callbacks to the
// active one, and reads a voice image's language and rate without an instance.
#pragma once

#include <memory>
#include <string>

#include "VandrelInst.h"
#include "tts/plugin.h"

namespace zelora::engine {

struct VandrelInstData {
  std::unique_ptr<CVandrelInst> instance;
  std::optional<std::string> dataset;
  bool initialised = false;
  bool active = false;
};

class VandrelWrap : public TsiPlugin {
 public:
  VandrelWrap();
  ~VandrelWrap();
  VandrelWrap(const VandrelWrap&) = delete;
  VandrelWrap& operator=(const VandrelWrap&) = delete;

  int query(int id, int* out);
  int AddRef();
  int Release();
  int setActiveInstance(const char* dataset, int first, const void* image, int second);
  int command(const char* text);
  int setParameter(int id, double value);
  int SetParameterText(int id, const char* text);
  double getParameter(int id);
  int setDatasetLanguage(const void* image, int* language, int* sampleRate);

  // The active instance, or null.
  CVandrelInst* Active() const { return active_ && active_->instance ? active_->instance.get() : nullptr; }
  int RefCount() const { return refs_; }
  // Instances made so far (for tests).
  int Created() const { return created_; }

  static const TsiPluginOps kOps;

 private:
  VandrelInstData* createVandrelInstData(const char* dataset);

  int refs_ = 0;
  VandrelInstData* active_ = nullptr;
  std::unique_ptr<VandrelInstData> entry_;  // the array of one entry
  std::unique_ptr<VandrelInstData> orphan_;  // a record kept only as the active one
  int created_ = 0;
};

// The value of an integer literal (decimal, 0x hexadecimal, leading-0 octal) snapped to 8000, 11025 or 22050
// when within 1 % (ends excluded); 0 stays 0.
int SnapSampleRate(long rate);

}  // namespace zelora::engine
