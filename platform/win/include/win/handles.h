// The layer's handle table and the base of its kernel objects (threads, processes, events, mutexes, file
// mappings, find handles ...).
//
// A HANDLE is an opaque number (a multiple of 4 starting at 0x1000, never reused within a process), mapped to
// a shared_ptr of the object. CloseHandle drops the table's reference; an object lives while any handle or
// any running operation holds it. A handle that is not in the table is rejected with ERROR_INVALID_HANDLE.
//
// Waiting: each waitable object answers TryAcquire (non-blocking: WAIT_OBJECT_0 when signalled and, for
// auto-reset events and mutexes, acquired; WAIT_ABANDONED for a mutex whose owner died; WAIT_TIMEOUT when not
// signalled) and Wait (block up to a timeout). Waits on several objects use the process-wide signal epoch:
// every in-process signal calls NotifySignal(), and multi-object waits re-check on each change (and at least
// every few milliseconds, which covers signals from other processes).
#pragma once

#include <memory>

#include "win/types.h"

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_FAILED 0xFFFFFFFFu
#define WAIT_IO_COMPLETION 0x000000C0L

namespace zelora::win {

class KernelObject {
 public:
  virtual ~KernelObject();
  // Non-blocking test-and-acquire. Objects that cannot be waited on answer WAIT_FAILED.
  virtual DWORD TryAcquire();
  // Blocks for up to `ms` (INFINITE allowed) until the object is signalled (and acquired). The default
  // implementation waits on the signal epoch.
  virtual DWORD Wait(DWORD ms);
  // A short name of the kind of object, for diagnostics ("event", "mutex" ...).
  virtual const char* Kind() const = 0;
};

// Inserts an object and returns its new handle (never null).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null (and ERROR_INVALID_HANDLE) when the handle is not valid.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// The object behind a handle when it is of type T, else null with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  auto obj = LookupHandle(handle);
  auto typed = std::dynamic_pointer_cast<T>(obj);
  if (obj && !typed) SetLastError(ERROR_INVALID_HANDLE);
  return typed;
}
// Removes the handle; false when it was not valid.
bool RemoveHandle(HANDLE handle);

// The process-wide signal epoch: a counter bumped by every signal of an in-process object.
uint32_t SignalEpoch();
void NotifySignal();
// Waits until the epoch differs from `seen` or `ms` elapse (capped by the caller as needed).
void WaitForSignalChange(uint32_t seen, DWORD ms);

}  // namespace zelora::win

BOOL CloseHandle(HANDLE handle);
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                     DWORD access, BOOL inherit, DWORD options);
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002
