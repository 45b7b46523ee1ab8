// The accessibility bus's status (org.a11y.Status on the session bus's org.a11y.Bus), read and written over
// GIO's D-Bus by the programs that start the bridges to it. Those programs link GIO themselves.
// ScreenReaderEnabled tells toolkit programs that start to show themselves on the bus; turning it on also turns
// on IsEnabled, the desktop's own accessibility setting, which outlives the session: a program that turns the
// first on puts both back as it found them.
#pragma once

#include <gio/gio.h>

namespace zelora::msaa {

// How long one call to the bus may take, in milliseconds.
inline constexpr int kScreenReaderCallMs = 2000;

struct AccessibilityStatus {
  bool isEnabled = false;
  bool screenReaderEnabled = false;
};

// Reads one boolean property of the status into `value`; false when the bus did not answer.
inline bool ReadStatusFlag(GDBusConnection* bus, const char* name, bool* value) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                            "Get", g_variant_new("(ss)", "org.a11y.Status", name),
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

inline void WriteStatusFlag(GDBusConnection* bus, const char* name, bool value) {
  GVariant* r = g_dbus_connection_call_sync(
      bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", "org.a11y.Status", name, g_variant_new_boolean(value)), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kScreenReaderCallMs, nullptr, nullptr);
  if (r) g_variant_unref(r);
}

// Both flags; false when the bus did not answer.
inline bool ReadAccessibilityStatus(GDBusConnection* bus, AccessibilityStatus* status) {
  return ReadStatusFlag(bus, "IsEnabled", &status->isEnabled) &&
         ReadStatusFlag(bus, "ScreenReaderEnabled", &status->screenReaderEnabled);
}

// Puts the status back as `status` says: ScreenReaderEnabled first, as writing it may change IsEnabled.
inline void RestoreAccessibilityStatus(GDBusConnection* bus, const AccessibilityStatus& status) {
  WriteStatusFlag(bus, "ScreenReaderEnabled", status.screenReaderEnabled);
  WriteStatusFlag(bus, "IsEnabled", status.isEnabled);
}

}  // namespace zelora::msaa
