#include "ScriptEngine.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "duktape.h"
#include "zelora/log.h"

namespace zelora::html {

namespace {

// The lowest address the running script may bring the stack to (0: no check), per thread.
thread_local uintptr_t tStackLimit = 0;
thread_local ScriptEngine* tStackEngine = nullptr;

// The bounds of the calling thread's stack, asked once per thread: for the main thread the C library reads
// them from /proc/self/maps, which costs more than a short script takes to run.
struct StackBounds {
  bool known = false;  // the thread's attributes could be read
  uintptr_t low = 0;
  size_t size = 0;
};

const StackBounds& ThreadStack() {
  thread_local const StackBounds bounds = [] {
    StackBounds found;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return found;
    found.known = true;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0) {
      found.low = reinterpret_cast<uintptr_t>(low);
      found.size = size;
    }
    pthread_attr_destroy(&attr);
    return found;
  }();
  return bounds;
}

uintptr_t StackLimit(size_t kept) {
  const StackBounds& stack = ThreadStack();
  if (!stack.known) return 0;
  uintptr_t limit = stack.size > kept ? stack.low + kept : 0;
  // A stack without a known bottom (the main thread without a size limit) gets a bound below where we are.
  auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  constexpr uintptr_t kAssumed = 8u * 1024 * 1024;
  if (limit == 0 || limit >= at || at - limit > 1024u * 1024 * 1024) limit = at > kAssumed ? at - kAssumed + kept : 0;
  return limit;
}

struct Block {
  size_t size;
  size_t pad;  // keeps the payload aligned to 16 bytes
};

void* DukAlloc(void* udata, duk_size_t size) { return static_cast<ScriptEngine*>(udata)->Allocate(size); }
void* DukRealloc(void* udata, void* p, duk_size_t size) {
  return static_cast<ScriptEngine*>(udata)->Reallocate(p, size);
}
void DukFree(void* udata, void* p) { static_cast<ScriptEngine*>(udata)->Free(p); }

}  // namespace

ScriptEngine::ScriptEngine(const ScriptLimits& limits)
    : limits_(limits), refilled_(std::chrono::steady_clock::now()), budgetMs_(limits.cpuBurstMs) {
  ctx_ = duk_create_heap(DukAlloc, DukRealloc, DukFree, this, nullptr);
}

ScriptEngine::~ScriptEngine() {
  if (ctx_) duk_destroy_heap(ctx_);
}

bool ScriptEngine::Enter() {
  if (!Usable() || depth_ >= limits_.maxDepth) return false;
  if (depth_++ == 0) {
    const auto now = std::chrono::steady_clock::now();
    const double idle = std::chrono::duration<double, std::milli>(now - refilled_).count();
    budgetMs_ = std::min<double>(limits_.cpuBurstMs, budgetMs_ + idle * limits_.cpuSharePercent / 100.0);
    refilled_ = now;
    entered_ = now;
    deadline_ = now + std::chrono::milliseconds(limits_.entryMs);
    limitHit_ = false;
    counted_ = false;
    savedStackLimit_ = tStackLimit;
    tStackLimit = StackLimit(limits_.stackKeptBytes);
    tStackEngine = this;
  }
  return true;
}

void ScriptEngine::Leave() {
  if (depth_ > 0 && --depth_ == 0) {
    const auto now = std::chrono::steady_clock::now();
    budgetMs_ -= std::chrono::duration<double, std::milli>(now - entered_).count();
    tStackLimit = savedStackLimit_;
    tStackEngine = nullptr;
  }
}

bool ScriptEngine::LimitHit() {
  if (!limitHit_ && depth_ > 0 && std::chrono::steady_clock::now() >= deadline_) limitHit_ = true;
  return limitHit_;
}

void ScriptEngine::CountLimit() {
  if (!limitHit_ || counted_) return;
  counted_ = true;
  ++hits_;
}

bool ScriptEngine::TimedOut() {
  if (depth_ == 0) return false;
  if (limitHit_ || std::chrono::steady_clock::now() >= deadline_) {
    limitHit_ = true;  // every check from now on fails too, so no catch in the script can go on
    return true;
  }
  return false;
}

bool ScriptEngine::Busy() { return running_ > 0 && (++checks_ & 63) == 0 && TimedOut(); }

void* ScriptEngine::Allocate(size_t size) {
  if (size > limits_.heapBytes || used_ + size > limits_.heapBytes) {
    limitHit_ = depth_ > 0 ? true : limitHit_;
    return nullptr;
  }
  auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (!b) return nullptr;
  b->size = size;
  used_ += size;
  return b + 1;
}

void* ScriptEngine::Reallocate(void* p, size_t size) {
  if (!p) return Allocate(size);
  Block* b = static_cast<Block*>(p) - 1;
  if (size == 0) {
    Free(p);
    return nullptr;
  }
  if (size > b->size && (size > limits_.heapBytes || used_ - b->size + size > limits_.heapBytes)) {
    limitHit_ = depth_ > 0 ? true : limitHit_;
    return nullptr;
  }
  size_t old = b->size;
  auto* n = static_cast<Block*>(std::realloc(b, sizeof(Block) + size));
  if (!n) return nullptr;
  n->size = size;
  used_ = used_ - old + size;
  return n + 1;
}

void ScriptEngine::Free(void* p) {
  if (!p) return;
  Block* b = static_cast<Block*>(p) - 1;
  used_ -= b->size;
  std::free(b);
}

}  // namespace zelora::html

extern "C" duk_bool_t zelora_duk_timeout_check(void* udata) {
  return udata && static_cast<zelora::html::ScriptEngine*>(udata)->TimedOut() ? 1 : 0;
}

extern "C" duk_bool_t zelora_duk_busy_check(void* udata, duk_bool_t often) {
  auto* engine = static_cast<zelora::html::ScriptEngine*>(udata);
  if (!engine || !engine->Running()) return 0;
  return (often ? engine->Busy() : engine->TimedOut()) ? 1 : 0;
}

extern "C" int zelora_duk_stack_check(void) {
  using namespace zelora::html;
  if (!tStackLimit) return 0;
  // The frame address is on the thread's real stack also when a sanitizer keeps locals elsewhere.
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) >= tStackLimit) return 0;
  return 1;
}

extern "C" void zelora_duk_fatal(void*, const char* msg) {
  // Only reached for an error outside any protected call, which the host never makes.
  zelora::log::Writef("page script engine: fatal error: %s", msg ? msg : "");
  std::abort();
}
