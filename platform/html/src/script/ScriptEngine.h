// One heap of the page script engine (duktape, ECMAScript 5.1), with the limits a page's script runs under:
// the heap's memory, the time of one entry from the host (nested entries share it), the native stack kept
// free below the script, and the depth of nested entries. A limit ends the script with an error the caller
// records; after three such ends the engine runs nothing more.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace zelora::html {

struct ScriptLimits {
  size_t heapBytes = 64u * 1024 * 1024;
  unsigned entryMs = 500;
  size_t stackKeptBytes = 256u * 1024;
  int maxDepth = 32;
  int maxLimitHits = 3;
};

class ScriptEngine {
 public:
  explicit ScriptEngine(const ScriptLimits& limits);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  duk_context* Context() const { return ctx_; }
  bool Usable() const { return ctx_ && hits_ < limits_.maxLimitHits; }

  // An entry from the host: the outermost one starts the time limit and fixes the stack limit. False (and
  // no entry) when the engine may not run now (stopped, or nested too deep).
  bool Enter();
  void Leave();
  // Whether the running entry passed a limit (time, memory or stack); cleared by the outermost Enter.
  bool LimitHit() const { return limitHit_; }
  // Records that the entry ended on a limit (counted once per outermost entry).
  void CountLimit();
  int LimitHits() const { return hits_; }

  // For the engine's checks.
  bool TimedOut();
  void* Allocate(size_t size);
  void* Reallocate(void* p, size_t size);
  void Free(void* p);

 private:
  ScriptLimits limits_;
  duk_context* ctx_ = nullptr;
  size_t used_ = 0;
  int depth_ = 0;
  int hits_ = 0;
  bool limitHit_ = false;
  bool counted_ = false;
  std::chrono::steady_clock::time_point deadline_;
  uintptr_t savedStackLimit_ = 0;
};

}  // namespace zelora::html
