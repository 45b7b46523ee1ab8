#include "dax/com/DaxModuleLock.h"

#include <atomic>

#include "com/server.h"

namespace {
std::atomic<zelora::com::ServerModule*> g_module{nullptr};
}

CDaxModuleLock::CDaxModuleLock() : module_(g_module.load(std::memory_order_acquire)) {
  if (module_) module_->Lock();
}

CDaxModuleLock::~CDaxModuleLock() {
  if (module_) module_->Unlock();
}

void CDaxModuleLock::Attach(zelora::com::ServerModule* module) { g_module.store(module, std::memory_order_release); }
