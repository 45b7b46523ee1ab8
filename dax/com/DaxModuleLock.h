// CDaxModuleLock: held by every object of the component's ten classes for its whole life, so that the
// component's library is not unloaded while the host still holds any of its objects (a packet, a node, a
// collection ...). The library's module object attaches itself when it is made; where the component's code is
// linked without the module (the model tests), nothing is counted.
#pragma once

namespace zelora::com {
class ServerModule;
}

class CDaxModuleLock {
 public:
  CDaxModuleLock();
  CDaxModuleLock(const CDaxModuleLock&) : CDaxModuleLock() {}
  CDaxModuleLock& operator=(const CDaxModuleLock&) { return *this; }
  ~CDaxModuleLock();

  // The module whose lock count the objects hold (null detaches; objects made before keep what they took).
  static void Attach(zelora::com::ServerModule* module);

 private:
  zelora::com::ServerModule* module_;
};
