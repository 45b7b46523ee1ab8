// Maps the windows of this process to the observers that watch them, decides which window an event belongs to
// and makes the observer for it. Changes come from the thread that processes the event queue; look-ups may come
// from any thread (the keyboard hook's): each look-up and change holds the map's lock, and a look-up hands out
// a counted reference, so an observer removed meanwhile lives until the reference is dropped.
#pragma once

#include <map>
#include <mutex>

#include "ObserverRef.h"
#include "win/types.h"

class CAccessible;

class CEventRouter {
 public:
  // The process's router (its observers go when the library leaves the process).
  static CEventRouter& The();

  CEventRouter() = default;
  CEventRouter(const CEventRouter&) = delete;
  CEventRouter& operator=(const CEventRouter&) = delete;
  virtual ~CEventRouter();

  // Registers the observer under the window; a window that has one already raises CTovException.
  void AddObserver(HWND hwnd, CObserver* observer);
  // Removes the window's registration (a null window raises CTovException; no observer, nothing happens).
  void RemoveObserver(HWND hwnd);
  void RemoveAll();
  CObserverRef FindObserver(HWND hwnd);
  // The window whose observer handles events of `hwnd`: itself for edit and Flash windows, else the outermost
  // ancestor of the same kind.
  HWND FindObservedWindow(HWND hwnd);
  // The observer of the object's window, made and registered when there is none.
  CObserverRef GetObserver(const CAccessible& object);
  size_t GetCount();

 private:
  std::mutex lock_;
  std::map<HWND, CObserver*> observers_;
};
