// One heap of the page script engine (duktape, ECMAScript 5.1), with the limits a page's script runs under:
// the heap's memory, the time of one entry from the host (nested entries share it), the native stack kept
// free below the script, and the depth of nested entries. A limit ends the script with an error the caller
// records; after three such ends the engine runs nothing more.
//
// Time is checked by the engine's bytecode interrupt, and while the page's script runs also at every 64th
// string the engine makes and at the start of every regular-expression match and every 65536 of its steps,
// so that one call of a string or regular-expression builtin on a large input stops at the deadline too; an
// entry that returns after its deadline counts as ended by the limit all the same. Over longer times the
// page's script has a share of the thread's time: a burst of cpuBurstMs, filled again at cpuSharePercent of
// the time that passes; the host stops the page's timers once it is spent.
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
  unsigned cpuBurstMs = 3000;
  unsigned cpuSharePercent = 10;
};

class ScriptEngine {
 public:
  explicit ScriptEngine(const ScriptLimits& limits);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  duk_context* Context() const { return ctx_; }
  // Whether the page's script is running (an entry from the host is under way).
  bool Entered() const { return depth_ > 0; }
  bool Usable() const { return ctx_ && hits_ < limits_.maxLimitHits; }

  // An entry from the host: the outermost one starts the time limit and fixes the stack limit. False (and
  // no entry) when the engine may not run now (stopped, or nested too deep).
  bool Enter();
  void Leave();
  // Whether the running entry passed a limit (time, memory or stack); cleared by the outermost Enter. An
  // entry past its deadline has passed it even when nothing checked the time while it ran.
  bool LimitHit();
  // Whether the page's script used up its share of time (see above).
  bool BudgetSpent() const { return budgetMs_ <= 0; }
  // Records that the entry ended on a limit (counted once per outermost entry).
  void CountLimit();
  // Ends the page's script for good: the running entry as at a limit, and no entry runs again. The reason is
  // what the host records for the entry.
  void End(std::u16string reason) {
    limitHit_ = true;
    hits_ = limits_.maxLimitHits;
    endReason_ = std::move(reason);
  }
  const std::u16string& EndReason() const { return endReason_; }
  int LimitHits() const { return hits_; }

  // An entry from the host for the length of a scope: Leave runs however the scope ends (an early return, an
  // exception from the host's own code). Tests false when the engine refused the entry.
  class Entry {
   public:
    explicit Entry(ScriptEngine& engine) : engine_(engine), entered_(engine.Enter()) {}
    ~Entry() {
      if (entered_) engine_.Leave();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    explicit operator bool() const { return entered_; }

   private:
    ScriptEngine& engine_;
    bool entered_;
  };

  // The page's script waits for its user (a dialog it opened) for the length of a scope: that time is not
  // the script's, so the running entry's deadline moves on by it and its share of time is not spent.
  class UserWait {
   public:
    explicit UserWait(ScriptEngine& engine) : engine_(engine), start_(std::chrono::steady_clock::now()) {}
    ~UserWait() {
      const auto waited = std::chrono::steady_clock::now() - start_;
      engine_.deadline_ += waited;
      engine_.entered_ += waited;
    }
    UserWait(const UserWait&) = delete;
    UserWait& operator=(const UserWait&) = delete;

   private:
    ScriptEngine& engine_;
    std::chrono::steady_clock::time_point start_;
  };

  // Marks where the host hands control to the page's script (a protected call); the checks inside builtins
  // stop only script, never the host's own calls into the engine.
  class ScriptCall {
   public:
    explicit ScriptCall(ScriptEngine& engine) : engine_(engine) { ++engine_.running_; }
    ~ScriptCall() { --engine_.running_; }
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

   private:
    ScriptEngine& engine_;
  };
  bool Running() const { return running_ > 0; }

  // For the engine's checks. TimedOut reads the clock; Busy, called where a builtin repeats a step, reads
  // it every 64th time only.
  bool TimedOut();
  bool Busy();
  void* Allocate(size_t size);
  void* Reallocate(void* p, size_t size);
  void Free(void* p);

 private:
  ScriptLimits limits_;
  duk_context* ctx_ = nullptr;
  size_t used_ = 0;
  int depth_ = 0;
  int running_ = 0;
  int hits_ = 0;
  bool limitHit_ = false;
  std::u16string endReason_;
  bool counted_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::steady_clock::time_point entered_;
  std::chrono::steady_clock::time_point refilled_;
  double budgetMs_ = 0;
  unsigned checks_ = 0;
  uintptr_t savedStackLimit_ = 0;
};

}  // namespace zelora::html
