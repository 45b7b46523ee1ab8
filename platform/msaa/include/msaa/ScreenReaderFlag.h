// The accessibility bus's ScreenReaderEnabled property (org.a11y.Status on the session bus's org.a11y.Bus), read
// and written over GIO's D-Bus by the programs that start the bridges to it. Those programs link GIO themselves.
#pragma once

#include <gio/gio.h>

namespace zelora::msaa {

// How long one call to the bus may take, in milliseconds.
inline constexpr int kScreenReaderCallMs = 2000;

// Reads the property into `value`; false when the bus did not answer.
inline bool ReadScreenReaderFlag(GDBusConnection* bus, bool* value) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                            "Get", g_variant_new("(ss)", "org.a11y.Status", "ScreenReaderEnabled"),
                                            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kScreenReaderCallMs,
                                            nullptr, nullptr);
  if (!r) return false;
  GVariant* inner = nullptr;
  g_variant_get(r, "(v)", &inner);
  *value = inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(inner);
  if (inner) g_variant_unref(inner);
  g_variant_unref(r);
  return true;
}

inline void WriteScreenReaderFlag(GDBusConnection* bus, bool value) {
  GVariant* r = g_dbus_connection_call_sync(
      bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", "org.a11y.Status", "ScreenReaderEnabled", g_variant_new_boolean(value)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kScreenReaderCallMs, nullptr, nullptr);
  if (r) g_variant_unref(r);
}

}  // namespace zelora::msaa
