#include "dax/com/DaxModuleLock.h"

#include <atomic>

namespace {
std::atomic<zelora::com::ServerModule*> attached{nullptr};
}  // namespace

void CDaxModuleLock::Attach(zelora::com::ServerModule* module) { attached.store(module); }

CDaxModuleLock::CDaxModuleLock() : module_(attached.load()) {
  if (module_) module_->Lock();
}

CDaxModuleLock::CDaxModuleLock(const CDaxModuleLock&) : CDaxModuleLock() {}

CDaxModuleLock::~CDaxModuleLock() {
  if (module_) module_->Unlock();
}
