// What a process learns of the other processes of the station it talks to: the executable of another process,
// and which process posted the message a thread has just retrieved.
//
// Where Linux differs, this layer decides:
// - QueryFullProcessImageNameW answers the real Linux path of the executable (resolved; `flags` is ignored),
//   only for a process of the same user: another user's process answers FALSE with ERROR_ACCESS_DENIED, an
//   ended one FALSE with ERROR_INVALID_PARAMETER. `size` gives the buffer's characters and receives the
//   length without the NUL; a buffer too small answers FALSE with ERROR_INSUFFICIENT_BUFFER.
// - GetRetrievedMessageSenderProcessId: the process that posted the message the calling thread retrieved
//   last with GetMessage or PeekMessage (PM_REMOVE); inside a WH_GETMESSAGE procedure, the sender of the
//   message it is given. Another process's post is named by the process the socket service checked it came
//   from (the peer's credentials, never a value the message carries); a key, a timer or WM_QUIT gives 0.
// - GetHandledMessageSenderProcessId: the process that sent or posted the message the calling thread's window
//   procedure is handling now: for another process's message the process the socket service checked it came
//   from (0 when it cannot be told), else this process (also for input, timers and calls outside any message).
#pragma once

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#define PROCESS_NAME_NATIVE 0x00000001

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, LPDWORD size);
DWORD GetRetrievedMessageSenderProcessId();
DWORD GetHandledMessageSenderProcessId();

ZELORA_API_END
