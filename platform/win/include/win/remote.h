// Calls between the processes of a station that are not window messages: a library above the layer (the
// accessibility objects) answers requests on the thread that owns one of this process's windows, the way a
// sent message is handled there.
//
// Where Linux differs, this layer decides:
// - A request names a window of the answering process and a service number; it travels over the process's
//   socket (same user only, like every frame), is handled on the window's thread when that thread next
//   handles sent messages, and its answer comes back as bytes. The caller handles messages sent to its own
//   thread while it waits, as SendMessage does.
// - A peer that is gone fails at once; one that does not answer fails after the caller's time-out. Requests
//   and answers are limited to the layer's largest frame.
// - Every WinEvent raised in the station bumps one shared counter, the event generation: what a process has
//   read of another's windows or objects stays good while the counter has not moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::win::user {

// Numbers of the services above the layer.
enum class RemoteServiceId : uint16_t { kAccessible = 1 };

// Answers one request for `hwnd` from process `callerPid`; runs on the window's thread.
using RemoteService = std::function<std::vector<uint8_t>(HWND hwnd, DWORD callerPid, const uint8_t* request,
                                                         size_t size)>;
// Installs (or, with an empty function, removes) this process's handler of a service.
void SetRemoteService(RemoteServiceId id, RemoteService service);

// Asks the process that owns `hwnd` for service `id`. False (last error ERROR_TIMEOUT or
// ERROR_INVALID_WINDOW_HANDLE) when the window is not another process's, the owner is gone or has no such
// service, or no answer came within `timeoutMs`.
bool CallRemoteService(HWND hwnd, RemoteServiceId id, const std::vector<uint8_t>& request, DWORD timeoutMs,
                       std::vector<uint8_t>* answer);

// The station's event generation (see above).
uint64_t WinEventGeneration();

}  // namespace zelora::win::user

ZELORA_API_END
