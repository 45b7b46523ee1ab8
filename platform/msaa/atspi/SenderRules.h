// The match rules by which the accessibility bus hands the bridge the signals of its own application alone.
// The AT-SPI library asks the bus for the signals of every application: those it keeps its cache by (objects
// added and removed, changes of children, properties and states) as it starts, and those of each event type a
// listener is registered for. Then every application's signal wakes every bridge: an editor whose status bar
// shows the caret's line and column would wake the bridges of all the other applications at every key. Each
// such rule is swapped for the same rule limited to the application's bus name. The registry is told of the
// listeners as before, so the applications send the same events as before; a rule the library words otherwise
// than the bus holds stays as it was (the bridge then hears more than it needs, as it did). The library's rule
// for the changes of every state is narrowed further, to the kinds it needs: an application tells of many
// changes of state at every key (an editor turns its Undo and Redo on and off), which would wake the bridge for
// nothing.
#pragma once

#include <string>
#include <vector>

typedef struct DBusConnection DBusConnection;

namespace zelora::msaa::atspi {

class SenderRules {
 public:
  // `sender` is the application's unique bus name; an empty or malformed one limits nothing.
  SenderRules(DBusConnection* bus, std::string sender);

  // Limits the rules the library asked for as it started.
  void LimitLibraryRules();
  // Limits the rules of an event type a listener has just been registered for.
  void Limit(const char* eventType);
  // Lets go of the limited rules of an event type whose listener has just been deregistered (the library
  // takes away only the rules it asked for).
  void Release(const char* eventType);

 private:
  // The rules the library asks the bus for an event type ("object:state-changed:focused", "window:create").
  static std::vector<std::string> RulesOf(const char* eventType);
  // The rule limited to signals from `sender`.
  static std::string Limited(const std::string& rule, const std::string& sender);
  bool Usable() const;
  // Asks for the rule limited to the sender, and then, once the bus holds it, takes the wide one away.
  void Swap(const std::string& rule);
  // Asks for the narrower rules limited to the sender, and then, once the bus holds them all, takes the wide
  // one away.
  void Replace(const std::string& rule, const std::vector<std::string>& narrower);

  DBusConnection* bus_;
  std::string sender_;
};

}  // namespace zelora::msaa::atspi
