// The layer's handle table and the base of its kernel objects (threads, processes, events, mutexes, file
// mappings, find handles ...).
//
// A HANDLE is an opaque number (a multiple of 4 starting at 0x1000, never reused within a process), mapped to
// a shared_ptr of the object. CloseHandle drops the table's reference; an object lives while any handle or
// any running operation holds it. A handle that is not in the table is rejected with ERROR_INVALID_HANDLE.
//
// Waiting: each waitable object answers TryAcquire (non-blocking: WAIT_OBJECT_0 when signalled and, for
// auto-reset events and mutexes, acquired; WAIT_ABANDONED for a mutex whose owner died; WAIT_TIMEOUT when not
// signalled) and Wait (block up to a timeout). Waits on several objects use the signal epochs:
// - every in-process signal calls NotifySignal(), which bumps the process-wide epoch;
// - objects shared with other processes of the station (named events, mutexes, semaphores) also call
//   NotifyStationSignal(), which bumps a station-wide epoch kept in shared memory;
// a multi-object wait sleeps on the station epoch when one of its objects is StationWide() (in-process signals
// then bump it too for as long as such a wait is in progress), else on the process epoch, and re-checks at
// least every PollMs() of its objects (for changes nobody announces, such as the death of another process).
// Wait-all takes every object or none: it acquires in order and hands back with Unacquire what it took when a
// later object is not signalled.
//
// The pseudo handle of GetCurrentThread ((HANDLE)-2) resolves to the calling thread's object in LookupHandle,
// so it can be waited on, duplicated into a real handle and queried.
#pragma once

#include <memory>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

// Access rights: the standard rights every kind of object has, and the generic rights that each kind maps
// onto its own.
#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define WRITE_DAC 0x00040000L
#define WRITE_OWNER 0x00080000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000L
#define MAXIMUM_ALLOWED 0x02000000L
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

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
  // Undoes a TryAcquire that answered `how` (WAIT_OBJECT_0 or WAIT_ABANDONED): an auto-reset event is set
  // again, a mutex released (still reported abandoned to its next owner), a semaphore count given back.
  // The default does nothing, right for objects whose acquisition changes nothing (threads, processes).
  virtual void Unacquire(DWORD how);
  // The longest a multi-object wait may sleep before re-checking this object. Objects that announce every
  // change with NotifySignal/NotifyStationSignal answer INFINITE; the default is a short poll.
  virtual DWORD PollMs() const;
  // True for objects that other processes of the station can signal (they call NotifyStationSignal).
  virtual bool StationWide() const;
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

// The station-wide signal epoch (a word in the station's volatile folder, woken with a process-shared futex).
// StationSignalsAvailable is false when it could not be mapped; waits then fall back to polling.
bool StationSignalsAvailable();
uint32_t StationSignalEpoch();
void NotifyStationSignal();
void WaitForStationSignalChange(uint32_t seen, DWORD ms);
// Held by a multi-object wait that sleeps on the station epoch, so that in-process signals bump it too.
class StationWaitScope {
 public:
  StationWaitScope();
  ~StationWaitScope();
  StationWaitScope(const StationWaitScope&) = delete;
  StationWaitScope& operator=(const StationWaitScope&) = delete;
};

// The object of the calling thread: what the GetCurrentThread pseudo handle stands for (defined with threads).
std::shared_ptr<KernelObject> CurrentThreadObject();

}  // namespace zelora::win

BOOL CloseHandle(HANDLE handle);
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                     DWORD access, BOOL inherit, DWORD options);
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

ZELORA_API_END
