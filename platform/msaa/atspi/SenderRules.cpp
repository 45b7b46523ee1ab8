// The bus's match rules of one application's signals.
#include "SenderRules.h"

#include <dbus/dbus.h>

#include <cctype>
#include <utility>

namespace zelora::msaa::atspi {
namespace {

// The rules the library asks for as it starts, to keep its cache.
constexpr const char* kLibraryRules[] = {
    "type='signal',interface='org.a11y.atspi.Cache',member='AddAccessible'",
    "type='signal',interface='org.a11y.atspi.Cache',member='RemoveAccessible'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
    "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'",
};
// The library's rule for every change of any state, and the changes heard in its place besides those of the
// listeners: an object's end, by which the library lets go of it. The library keeps no states from their
// changes for a program that runs its own main loop, as the bridge does: they are asked when they are needed.
constexpr char kStateRule[] = "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'";
constexpr const char* kKeptStateChanges[] = {"object:state-changed:defunct"};

// A part of an event type as the bus names it: "state-changed" is "StateChanged".
std::string BusName(const std::string& part) {
  std::string out;
  bool upper = true;
  for (char c : part) {
    if (c == '-') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

}  // namespace

SenderRules::SenderRules(DBusConnection* bus, std::string sender) : bus_(bus), sender_(std::move(sender)) {}

bool SenderRules::Usable() const {
  // A unique bus name (":1.42"), and so nothing a rule could be made to say otherwise by.
  if (!bus_ || sender_.size() < 2 || sender_[0] != ':') return false;
  for (char c : sender_.substr(1)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

std::vector<std::string> SenderRules::RulesOf(const char* eventType) {
  const std::string type = eventType ? eventType : "";
  const size_t first = type.find(':');
  const std::string category = BusName(type.substr(0, first));
  std::string name, detail;
  if (first != std::string::npos) {
    const size_t second = type.find(':', first + 1);
    name = BusName(type.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    if (second != std::string::npos) detail = type.substr(second + 1);
  }
  std::string rule = "type='signal',interface='org.a11y.atspi.Event." + category + "'";
  if (!name.empty()) rule += ",member='" + name + "'";
  if (detail.empty()) return {rule};
  return {rule + ",arg0='" + detail + "'", rule + ",arg0path='" + detail + "/'"};
}

std::string SenderRules::Limited(const std::string& rule, const std::string& sender) {
  return rule + ",sender='" + sender + "'";
}

void SenderRules::Swap(const std::string& rule) { Replace(rule, {rule}); }

void SenderRules::Replace(const std::string& rule, const std::vector<std::string>& narrower) {
  std::vector<std::string> added;
  for (const std::string& narrow : narrower) {
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_add_match(bus_, Limited(narrow, sender_).c_str(), &error);
    if (dbus_error_is_set(&error)) {  // the wide rule stays: no signal is lost for it
      dbus_error_free(&error);
      for (const std::string& undone : added) dbus_bus_remove_match(bus_, Limited(undone, sender_).c_str(), nullptr);
      return;
    }
    added.push_back(narrow);
  }
  dbus_bus_remove_match(bus_, rule.c_str(), nullptr);
}

void SenderRules::LimitLibraryRules() {
  if (!Usable()) return;
  for (const char* rule : kLibraryRules) Swap(rule);
  std::vector<std::string> kept;
  for (const char* type : kKeptStateChanges) {
    for (const std::string& rule : RulesOf(type)) kept.push_back(rule);
  }
  Replace(kStateRule, kept);
}

void SenderRules::Limit(const char* eventType) {
  if (!Usable()) return;
  for (const std::string& rule : RulesOf(eventType)) Swap(rule);
}

void SenderRules::Release(const char* eventType) {
  if (!Usable()) return;
  for (const std::string& rule : RulesOf(eventType)) {
    dbus_bus_remove_match(bus_, Limited(rule, sender_).c_str(), nullptr);
  }
}

}  // namespace zelora::msaa::atspi
