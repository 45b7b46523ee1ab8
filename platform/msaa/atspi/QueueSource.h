// The bridge's main loop serves the layer's queue of its thread, and ends with the application it reads, without
// waking at a fixed pace to look: the queue's descriptor tells of a message posted or sent, a key or a WinEvent,
// the loop's own timeout of the queue's next timer falling due (which the descriptor does not tell), and a
// descriptor of the application's process of its end.
#pragma once

#include <glib.h>
#include <sys/types.h>

namespace zelora::msaa::atspi {

// Calls `serve(data)` from the thread's default main context whenever the calling thread's queue has work or one
// of its timers is due; `serve` answers whether the source goes on. Returns the source, the caller's reference.
GSource* WatchQueue(GSourceFunc serve, gpointer data);

// Calls `ended(data)` once, from the thread's default main context, when process `pid` ends. Returns the source
// (the caller's reference), or null when the system cannot watch the process so (the caller then looks itself).
GSource* WatchProcessEnd(pid_t pid, GSourceFunc ended, gpointer data);

}  // namespace zelora::msaa::atspi
