// How the bridge's main loop watches descriptors.
#include "BusWatches.h"

namespace zelora::msaa::atspi {

GSource* WatchDescriptor(int fd, GIOCondition condition, GUnixFDSourceFunc function, gpointer data) {
  GSource* source = g_unix_fd_source_new(fd, condition);
  g_source_set_can_recurse(source, TRUE);
  g_source_set_callback(source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(function)), data,
                        nullptr);
  g_source_attach(source, nullptr);
  return source;
}

BusWatches::BusWatches(DBusConnection* bus) : bus_(bus ? dbus_connection_ref(bus) : nullptr) {
  // The library's watches are let go of once these are in place.
  if (bus_) dbus_connection_set_watch_functions(bus_, &BusWatches::Added, &BusWatches::Removed, &BusWatches::Toggled,
                                                this, nullptr);
}

BusWatches::~BusWatches() {
  if (!bus_) return;
  dbus_connection_set_watch_functions(bus_, nullptr, nullptr, nullptr, nullptr, nullptr);  // takes these out
  dbus_connection_unref(bus_);
}

gboolean BusWatches::Ready(gint, GIOCondition condition, gpointer watch) {
  unsigned flags = 0;
  if (condition & G_IO_IN) flags |= DBUS_WATCH_READABLE;
  if (condition & G_IO_OUT) flags |= DBUS_WATCH_WRITABLE;
  if (condition & G_IO_ERR) flags |= DBUS_WATCH_ERROR;
  if (condition & G_IO_HUP) flags |= DBUS_WATCH_HANGUP;
  dbus_watch_handle(static_cast<DBusWatch*>(watch), flags);
  return G_SOURCE_CONTINUE;
}

dbus_bool_t BusWatches::Added(DBusWatch* watch, void* self) {
  Removed(watch, self);
  if (!dbus_watch_get_enabled(watch)) return TRUE;
  const unsigned flags = dbus_watch_get_flags(watch);
  const auto condition = static_cast<GIOCondition>(G_IO_ERR | G_IO_HUP | (flags & DBUS_WATCH_READABLE ? G_IO_IN : 0) |
                                                   (flags & DBUS_WATCH_WRITABLE ? G_IO_OUT : 0));
  static_cast<BusWatches*>(self)->sources_[watch] =
      WatchDescriptor(dbus_watch_get_unix_fd(watch), condition, &BusWatches::Ready, watch);
  return TRUE;
}

void BusWatches::Removed(DBusWatch* watch, void* self) {
  auto& sources = static_cast<BusWatches*>(self)->sources_;
  auto it = sources.find(watch);
  if (it == sources.end()) return;
  g_source_destroy(it->second);
  g_source_unref(it->second);
  sources.erase(it);
}

}  // namespace zelora::msaa::atspi
