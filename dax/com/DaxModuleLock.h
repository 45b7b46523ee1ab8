// CDaxModuleLock: one live object of the component counted as a lock of the server module that serves it, so
// that the module cannot be unloaded while the host holds any of its objects. Every coclass holds one as a
// member. The server module names itself once when the library is loaded (Attach); a program that links the
// component without the server (its tests) has no module, and its objects count nowhere.
#pragma once

#include "com/server.h"

class CDaxModuleLock {
 public:
  CDaxModuleLock();
  CDaxModuleLock(const CDaxModuleLock&);
  CDaxModuleLock& operator=(const CDaxModuleLock&) = delete;
  ~CDaxModuleLock();

  // The module whose lock count the objects made from now on hold (null: none).
  static void Attach(zelora::com::ServerModule* module);

 private:
  zelora::com::ServerModule* module_;
};
