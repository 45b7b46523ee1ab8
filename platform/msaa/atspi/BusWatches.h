// How the bridge's main loop watches descriptors: its own (the keys from the X server, the queue of its windows)
// and those of the accessibility bus connection.
#pragma once

#include <dbus/dbus.h>
#include <glib-unix.h>

#include <map>

namespace zelora::msaa::atspi {

// Watches a descriptor from the main loop, as g_unix_fd_add does, but lets the watch run while it runs (nothing
// in the bridge runs the loop from within a watch). The loop then keeps the descriptor among those it polls while
// the watch runs, instead of taking it out and putting it back after every run, which wakes the loop once more
// for nothing: each key would cost a few more turns of the loop. Returns the source, the caller's reference.
GSource* WatchDescriptor(int fd, GIOCondition condition, GUnixFDSourceFunc function, gpointer data);

// The accessibility bus connection's descriptors, watched as the key and queue descriptors are, in place of the
// library's own watches (which the loop takes out and puts back around every run, waking itself each time). The
// library's source that dispatches the messages read stays as it is.
class BusWatches {
 public:
  explicit BusWatches(DBusConnection* bus);
  ~BusWatches();
  BusWatches(const BusWatches&) = delete;
  BusWatches& operator=(const BusWatches&) = delete;

 private:
  static gboolean Ready(gint fd, GIOCondition condition, gpointer watch);
  // Told of a new watch, and of a watch turned on or off.
  static dbus_bool_t Added(DBusWatch* watch, void* self);
  static void Toggled(DBusWatch* watch, void* self) { Added(watch, self); }
  static void Removed(DBusWatch* watch, void* self);

  DBusConnection* bus_;  // referenced
  std::map<DBusWatch*, GSource*> sources_;
};

}  // namespace zelora::msaa::atspi
