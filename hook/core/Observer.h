// The base of the observers: watches one window (the observed window) and owns the reader that composes what
// is spoken for it. An observer lives while a router holds it under at least one window, or while a look-up
// holds a reference to it (CObserverRef).
#pragma once

#include <atomic>
#include <memory>

#include "Accessible.h"
#include "win/types.h"

class CReader;

// Window kinds, as the factory, the router and GetKind number them.
constexpr int kKindPlain = 1;
constexpr int kKindEdit = 2;
constexpr int kKindAcrobatView = 3;
constexpr int kKindFlash = 4;

class CObserver {
 public:
  // withoutReader false: the observer makes and owns the base reader of the window.
  CObserver(HWND hwnd, bool withoutReader);
  CObserver(const CObserver&) = delete;
  CObserver& operator=(const CObserver&) = delete;
  virtual ~CObserver();
  virtual void OnEvent(const CAccessible& object, DWORD event);
  virtual void OnRequest(const CAccessible& object, int code, LPARAM data);
  virtual void OnMessage(const CAccessible& object, UINT message, WPARAM wParam, LPARAM lParam);
  virtual CReader* GetReader();
  virtual HWND GetWindow();
  virtual int GetKind();

  // The reference count; the observer is deleted by whoever releases its last reference.
  long AddRef() { return ++refs_; }
  long Release() { return --refs_; }
  // Releases one reference and deletes the observer with its last one.
  static void ReleaseAndDelete(CObserver* observer);

 private:
  HWND hwnd_;
  std::atomic<long> refs_{0};
  std::unique_ptr<CReader> reader_;
};
