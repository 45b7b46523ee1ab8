// The bridge of one AT-SPI application.
#include "AtspiBridge.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "AtspiCaret.h"
#include "AtspiObject.h"
#include "AtspiRoles.h"
#include "msaa/objectbase.h"
#include "win/controls.h"
#include "win/keys.h"
#include "win/text.h"

namespace zelora::msaa::atspi {
namespace {

// How long a new dialog waits for its focus before it is shown without it, and how long its focus must stay put
// (a toolkit may focus one control and then another as it opens a dialog) before it is shown with it.
constexpr guint kShowWaitMs = 500;
constexpr guint kFocusSettleMs = 100;
// How long after a key that moves the caret the application's own word of the move is waited for.
constexpr guint kUntoldCaretMs = 100;
// How long the emptying of the focused text waits for the insertion that may replace it: a toolkit replaces a
// selection typed over by its removal and then the character typed, and a field that is empty only between the
// two is not said empty.
constexpr guint kReplacementMs = 50;
// How long a label's new text waits to be told, and how many labels wait at most: a key typed into a search field
// changes the field, then the count the dialog shows, and the count is said after the letter, not cut by it.
constexpr guint kRenamedLabelMs = 250;
// How long after a menu that popped up by itself closes the program's word of the focus coming back is waited for.
constexpr guint kMenuClosedMs = 150;
constexpr size_t kMaxRenamedLabels = 16;
constexpr size_t kMaxEventObjects = 4096;
constexpr int kMaxDepth = 64;
constexpr size_t kKeptTops = 256;
constexpr int kMaxFocusSearch = 4096;

// The events the mirror tells of, and no others: a program building a window tells of thousands of objects made,
// reparented and dropped, and each event heard costs calls into the program, so that a window or focus told
// after them would be heard only seconds later. Programs do not even send the events nobody listens to.
// Those of the windows and the focus are heard always; those a key brings about (text, caret, values, states,
// names) only while the application has the display's input focus, so that the bridge of an application in
// the background does nothing for a key typed elsewhere. They are asked of every application (an event asked
// of one application alone is not sent by an application that starts after the asking), but the bus hands the
// bridge the mirrored application's signals alone (SenderRules.h): another application's never wake it.
constexpr const char* kWindowEvents[] = {
    "window:create",
    "window:destroy",
    "window:activate",
    "window:deactivate",
    "object:state-changed:focused",
};
constexpr const char* kKeyEvents[] = {
    "object:state-changed:checked",
    "object:state-changed:indeterminate",
    "object:state-changed:pressed",
    "object:state-changed:expanded",
    "object:state-changed:selected",
    "object:property-change:accessible-name",
    "object:property-change:accessible-value",
    "object:value-changed",
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:selection-changed",
    "object:active-descendant-changed",
    // Heard only so that the focused text's states, kept from key to key, are asked again when they change. (Not
    // "sensitive" nor "enabled": an editor turns its Undo and Redo on and off at every key, and would tell of it.)
    "object:state-changed:editable",
    "object:state-changed:read-only",
};
// Heard, as the key events are, of a program that tells of a menu popping up by itself (a context menu) by the menu
// being shown alone (Qt), and by nothing else; asked of no other, as programs show and hide their parts all the time.
constexpr const char* kShownEvent = "object:state-changed:showing";
// The kinds of state change above that are heard for that alone, and not told.
constexpr const char* kQuietStateChanges[] = {"editable", "read-only"};

AtspiBridge* gBridge = nullptr;

LRESULT CALLBACK MirrorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return gBridge ? gBridge->HandleMessage(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The top-level an object belongs to: its ancestor just below the application (a new reference).
AtspiAccessible* TopOf(AtspiAccessible* object, AtspiAccessible* application) {
  AtspiAccessible* at = static_cast<AtspiAccessible*>(g_object_ref(object));
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    AtspiAccessible* up = atspi_accessible_get_parent(at, nullptr);
    if (!up) break;
    if (up == application) {
      g_object_unref(up);
      return at;
    }
    g_object_unref(at);
    at = up;
  }
  g_object_unref(at);
  return nullptr;
}

// The focused object at or below `object` (a new reference), or null: depth first, at most kMaxDepth levels
// and `*budget` objects deep, not into the items of an object that manages its descendants (a list, a table).
AtspiAccessible* FocusedBelow(AtspiAccessible* object, int depth, int* budget) {
  if (depth > kMaxDepth || --*budget < 0) return nullptr;
  if (HasState(object, ATSPI_STATE_FOCUSED)) return static_cast<AtspiAccessible*>(g_object_ref(object));
  if (HasState(object, ATSPI_STATE_MANAGES_DESCENDANTS)) return nullptr;
  const gint n = atspi_accessible_get_child_count(object, nullptr);
  for (gint i = 0; i < n && *budget >= 0; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
    if (!child) continue;
    AtspiAccessible* found = FocusedBelow(child, depth + 1, budget);
    g_object_unref(child);
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

AtspiBridge::AtspiBridge(AtspiAccessible* application)
    : application_(static_cast<AtspiAccessible*>(g_object_ref(application))),
      rules_(atspi_get_a11y_bus(), application->parent.app && application->parent.app->bus_name
                                       ? application->parent.app->bus_name
                                       : "") {
  gBridge = this;
  gchar* toolkit = atspi_accessible_get_toolkit_name(application, nullptr);
  popupsShown_ = toolkit && g_ascii_strcasecmp(toolkit, "Qt") == 0;
  g_free(toolkit);
  for (const char16_t* name : {kWindowClass, kDialogClass, kEditClass, kUpDownClass, kControlClass, kListClass}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = MirrorProc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
  }
}

AtspiBridge::~AtspiBridge() {
  ForgetTops();
  if (checkSource_) g_source_remove(checkSource_);
  if (spinChange_) g_source_remove(spinChange_);
  if (emptied_) g_source_remove(emptied_);
  if (caretCheck_) g_source_remove(caretCheck_);
  if (selectionCheck_) g_source_remove(selectionCheck_);
  if (expansionCheck_) g_source_remove(expansionCheck_);
  if (renamedCheck_) g_source_remove(renamedCheck_);
  ForgetPopped();
  for (AtspiAccessible* label : renamedLabels_) g_object_unref(label);
  if (listener_) {
    for (const char* type : kWindowEvents) {
      atspi_event_listener_deregister(listener_, type, nullptr);
      rules_.Release(type);
    }
    if (active_) {
      for (const char* type : kKeyEvents) {
        atspi_event_listener_deregister(listener_, type, nullptr);
        rules_.Release(type);
      }
      if (popupsShown_) {
        atspi_event_listener_deregister(listener_, kShownEvent, nullptr);
        rules_.Release(kShownEvent);
      }
    }
    g_object_unref(listener_);
  }
  while (!mirrors_.empty()) RemoveTop(mirrors_.begin()->first);
  objects_.clear();
  for (auto& [id, object] : eventObjects_) g_object_unref(object);
  g_object_unref(application_);
  gBridge = nullptr;
}

void AtspiBridge::Start() {
  const gint n = atspi_accessible_get_child_count(application_, nullptr);
  for (gint i = 0; i < n; ++i) {
    if (AtspiAccessible* top = atspi_accessible_get_child_at_index(application_, i, nullptr)) {
      // The windows of an application in the background are neither brought in front nor read as they are
      // mirrored: the reader started while applications run reads the window in front alone.
      const bool active = HasState(top, ATSPI_STATE_ACTIVE);
      AddTop(top, /*waitForFocus=*/active, active ? Standing::kMaybeInFront : Standing::kBehind);
      g_object_unref(top);
    }
  }
  listener_ = atspi_event_listener_new(&AtspiBridge::OnEvent, this, nullptr);
  rules_.LimitLibraryRules();
  for (const char* type : kWindowEvents) {
    atspi_event_listener_register(listener_, type, nullptr);
    rules_.Limit(type);
  }
  // The application's focus as it stands: a program that had put its focus in a field before the bridge began
  // tells of it again only when the focus moves, and until then its field would stay unread. Its active window
  // is the one in front, as its activation, told before the bridge listened, would have made it.
  for (auto& [top, m] : mirrors_) {
    if (!HasState(top, ATSPI_STATE_ACTIVE)) continue;
    SetActive(true);
    SetForegroundWindow(m.hwnd);
    int budget = kMaxFocusSearch;
    if (AtspiAccessible* focused = FocusedBelow(top, 0, &budget)) {
      Focus(m, focused);
      g_object_unref(focused);
    }
    break;
  }
  for (auto& [top, m] : mirrors_) {
    if (!m.shown && m.showLater) Show(m);  // a dialog in front whose focus was not found
  }
}

AtspiBridge::Mirror* AtspiBridge::AddTop(AtspiAccessible* top, bool waitForFocus, Standing standing) {
  auto known = mirrors_.find(top);
  if (known != mirrors_.end()) return &known->second;
  const bool dialog = IsDialogRole(RoleOf(top));
  const LONG state = atspi::StateOf(top);
  const RECT r = ExtentsOf(top);
  const std::u16string title = NameOf(top);
  Mirror m;
  m.top = static_cast<AtspiAccessible*>(g_object_ref(top));
  // A dialog is shown, and so read, once its focus is known: until then it would be read without it.
  m.shown = !(dialog && (waitForFocus || standing == Standing::kBehind)) && !(state & STATE_SYSTEM_INVISIBLE);
  // A menu's window is shown without coming in front, as a menu is.
  const bool behind = standing == Standing::kBehind || (!dialog && IsMenuWindow(top));
  // A dialog's frame is the desktop's, not the program's: its mirror has none, so that reading the dialog from
  // its window reads its title once and no frame parts.
  m.hwnd = CreateWindowExW(0, dialog ? kDialogClass : kWindowClass, title.c_str(),
                           (dialog ? WS_POPUP : WS_OVERLAPPEDWINDOW) | (m.shown && !behind ? WS_VISIBLE : 0), r.left,
                           r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  if (!m.hwnd) {
    g_object_unref(m.top);
    return nullptr;
  }
  if (m.shown && behind) ShowWindow(m.hwnd, SW_SHOWNA);
  m.client = static_cast<IAccessible*>(com::Make<AtspiObject>(m.hwnd, top, this, true).Get());
  if (dialog && waitForFocus && !(state & STATE_SYSTEM_INVISIBLE)) {
    m.heldSince = g_get_monotonic_time();
    m.showLater = g_timeout_add(kShowWaitMs, ShowLater, m.top);
  }
  return &(mirrors_[m.top] = m);
}

void AtspiBridge::Forget(AtspiAccessible*& object) {
  if (object) g_object_unref(object);
  object = nullptr;
}

void AtspiBridge::RemoveTop(AtspiAccessible* top) {
  auto it = mirrors_.find(top);
  if (it == mirrors_.end()) return;
  Mirror m = it->second;
  mirrors_.erase(it);
  if (openMenu_ == top) openMenu_ = nullptr;
  if (m.showLater) g_source_remove(m.showLater);
  DestroyWindow(m.hwnd);
  for (AtspiAccessible** held : {&m.text, &m.held, &m.listed, &m.focus}) Forget(*held);
  g_object_unref(m.top);
}

void AtspiBridge::Show(Mirror& m) {
  if (m.showLater) g_source_remove(m.showLater);
  m.showLater = 0;
  if (m.shown) return;
  m.shown = true;
  ShowWindow(m.hwnd, SW_SHOW);
  Reveal(m);
}

void AtspiBridge::ShowSoon(Mirror& m) {
  if (m.shown) return;
  const gint64 waited = (g_get_monotonic_time() - m.heldSince) / 1000;
  if (waited >= kShowWaitMs) {
    Show(m);
    return;
  }
  if (m.showLater) g_source_remove(m.showLater);
  const guint wait = std::min<guint>(kFocusSettleMs, kShowWaitMs - static_cast<guint>(waited));
  m.showLater = g_timeout_add(wait, ShowLater, m.top);
}

gboolean AtspiBridge::ShowLater(gpointer top) {
  if (gBridge) {
    auto it = gBridge->mirrors_.find(static_cast<AtspiAccessible*>(top));
    if (it != gBridge->mirrors_.end()) {
      it->second.showLater = 0;  // this source ends here
      gBridge->Show(it->second);
    }
  }
  return G_SOURCE_REMOVE;
}

AtspiBridge::Mirror* AtspiBridge::MirrorOrAdd(AtspiAccessible* object) {
  if (Mirror* m = MirrorOf(object)) return m;
  AtspiAccessible* top = TopOf(object, application_);
  if ((!top || !HasState(top, ATSPI_STATE_SHOWING)) && openMenu_ && IsMenuPart(RoleOf(object))) {
    // GTK tells the items of a context menu shown again as the items of the menu it was shown in before, gone
    // since: an item of no window that takes the focus while a menu's window is open is in that window.
    if (top) g_object_unref(top);
    auto open = mirrors_.find(openMenu_);
    return open == mirrors_.end() ? nullptr : &open->second;
  }
  if (!top) return nullptr;
  Mirror* m = HasState(top, ATSPI_STATE_SHOWING) ? AddTop(top, /*waitForFocus=*/true) : nullptr;
  g_object_unref(top);
  return m;
}

void AtspiBridge::Prune(const Mirror* kept) {
  std::vector<AtspiAccessible*> gone;
  for (auto& [top, m] : mirrors_) {
    if (&m != kept && (HasState(top, ATSPI_STATE_DEFUNCT) || !HasState(top, ATSPI_STATE_SHOWING))) gone.push_back(top);
  }
  for (AtspiAccessible* top : gone) RemoveTop(top);
}

AtspiBridge::Mirror* AtspiBridge::MirrorOf(AtspiAccessible* object) {
  auto it = mirrors_.find(object);
  if (it != mirrors_.end()) return &it->second;
  // The objects the mirrors hold are told from them, with no walk up the application's tree: every key's
  // events come from the focused object.
  for (auto& [top, m] : mirrors_) {
    (void)top;
    if (object == m.text || object == m.focus) return &m;
  }
  AtspiAccessible* top = KeptTopOf(object);
  if (!top) return nullptr;
  it = mirrors_.find(top);
  g_object_unref(top);
  return it == mirrors_.end() ? nullptr : &it->second;
}

AtspiAccessible* AtspiBridge::KeptTopOf(AtspiAccessible* object) {
  if (auto kept = tops_.find(object); kept != tops_.end())
    return static_cast<AtspiAccessible*>(g_object_ref(kept->second));
  AtspiAccessible* top = TopOf(object, application_);
  if (!top) return nullptr;
  if (tops_.size() >= kKeptTops) ForgetTops();
  tops_[static_cast<AtspiAccessible*>(g_object_ref(object))] = static_cast<AtspiAccessible*>(g_object_ref(top));
  return top;
}

void AtspiBridge::ForgetTops() {
  for (auto& [object, top] : tops_) {
    g_object_unref(object);
    g_object_unref(top);
  }
  tops_.clear();
}

AtspiBridge::Mirror* AtspiBridge::MirrorHolding(AtspiAccessible* object) {
  for (auto& [top, m] : mirrors_) {
    if (m.focusTarget == object) return &m;
  }
  return nullptr;
}

AtspiBridge::Mirror* AtspiBridge::MirrorOfWindow(HWND hwnd) {
  for (auto& [top, m] : mirrors_) {
    (void)top;
    if (m.hwnd == hwnd || m.edit == hwnd || m.holder == hwnd || m.list == hwnd || m.upDown == hwnd) return &m;
  }
  return nullptr;
}

bool AtspiBridge::IsOurs(AtspiAccessible* object) {
  // Every program's events reach the listener: the program is told by its bus name, with no call into it.
  const AtspiApplication* from = object->parent.app;
  const AtspiApplication* mine = application_->parent.app;
  if (from && mine && from->bus_name && mine->bus_name) return std::strcmp(from->bus_name, mine->bus_name) == 0;
  AtspiAccessible* app = atspi_accessible_get_application(object, nullptr);
  const bool ours = app == application_;
  if (app) g_object_unref(app);
  return ours;
}

AtspiAccessible* AtspiBridge::EventObject(LONG id) {
  auto it = eventObjects_.find(id);
  return it == eventObjects_.end() ? nullptr : static_cast<AtspiAccessible*>(g_object_ref(it->second));
}

IAccessible* AtspiBridge::ObjectFor(HWND hwnd, AtspiAccessible* object) {
  // Told from the mirrors alone, with no call into the program: a walk asks for an object at every step.
  for (auto& [top, m] : mirrors_) {
    if (object == top) return com::ComPtr<IAccessible>(m.client).Detach();
    if (object == m.text && m.edit) {
      hwnd = m.edit;
      break;
    }
    if (object == m.held && m.holder) {
      hwnd = m.holder;
      break;
    }
    if (object == m.listed && m.list) {
      hwnd = m.list;
      break;
    }
    // Another object of the focus window's top-level.
    if (hwnd == m.edit || hwnd == m.holder || hwnd == m.list) hwnd = m.hwnd;
  }
  auto it = objects_.find(object);
  if (it != objects_.end() && static_cast<AtspiObject*>(it->second.Get())->SourceWindow() != hwnd) {
    objects_.erase(it);  // made for the window the object was in before the focus moved
    it = objects_.end();
  }
  if (it == objects_.end()) {
    com::ComPtr<IAccessible> made = static_cast<IAccessible*>(com::Make<AtspiObject>(hwnd, object, this, false).Get());
    if (!made) return nullptr;
    it = objects_.emplace(object, made).first;  // the object holds its own reference to `object`
  }
  return com::ComPtr<IAccessible>(it->second).Detach();
}

IAccessible* AtspiBridge::FocusObject(HWND hwnd) {
  Mirror* m = MirrorOfWindow(hwnd);
  if (!m) return nullptr;
  for (AtspiAccessible* held : {m->listed, m->held, m->text}) {
    if (held && held == m->focusTarget) return ObjectFor(m->hwnd, held);
  }
  return m->focus ? ObjectFor(m->hwnd, m->focus) : nullptr;
}

bool AtspiBridge::HoldsFocus(AtspiAccessible* object) const {
  for (auto& [top, m] : mirrors_) {
    if (object == m.held && m.held == m.focusTarget) return true;
  }
  return false;
}

int AtspiBridge::FocusedRow(AtspiAccessible* list) const {
  for (auto& [top, m] : mirrors_) {
    if (list == m.listed && m.listed == m.focusTarget) return m.row;
  }
  return -1;
}

bool AtspiBridge::ChecksItems(AtspiAccessible* list) const {
  for (auto& [top, m] : mirrors_) {
    if (list == m.listed && m.checkItems) return true;
  }
  return false;
}

LONG AtspiBridge::EventChild(AtspiAccessible* object) {
  auto known = eventIds_.find(object);
  if (known != eventIds_.end()) return known->second;
  if (eventOrder_.size() >= kMaxEventObjects) {  // forget the oldest
    const LONG old = eventOrder_.front();
    eventOrder_.pop_front();
    auto it = eventObjects_.find(old);
    if (it != eventObjects_.end()) {
      eventIds_.erase(it->second);
      g_object_unref(it->second);
      eventObjects_.erase(it);
    }
  }
  const LONG id = nextEventChild_++;
  if (nextEventChild_ < kFirstEventChild) nextEventChild_ = kFirstEventChild;
  eventObjects_[id] = static_cast<AtspiAccessible*>(g_object_ref(object));
  eventIds_[eventObjects_[id]] = id;
  eventOrder_.push_back(id);
  return id;
}

gboolean AtspiBridge::TellRenamedLabels(gpointer self) {
  auto* bridge = static_cast<AtspiBridge*>(self);
  bridge->renamedCheck_ = 0;
  std::vector<AtspiAccessible*> labels;
  labels.swap(bridge->renamedLabels_);
  for (AtspiAccessible* label : labels) {
    bridge->Notify(EVENT_OBJECT_NAMECHANGE, label);
    g_object_unref(label);
  }
  return G_SOURCE_REMOVE;
}

gboolean AtspiBridge::TellSpinChange(gpointer self) {
  auto* bridge = static_cast<AtspiBridge*>(self);
  bridge->spinChange_ = 0;
  for (auto& [top, m] : bridge->mirrors_) {
    if (m.text && m.text == m.focusTarget && m.editForSpin && m.edit)
      NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m.edit, OBJID_CLIENT, CHILDID_SELF);
  }
  return G_SOURCE_REMOVE;
}

gboolean AtspiBridge::TellEmptied(gpointer self) {
  auto* bridge = static_cast<AtspiBridge*>(self);
  bridge->emptied_ = 0;
  for (auto& [top, m] : bridge->mirrors_) {
    if (m.text && m.text == m.focusTarget && !m.editForSpin && m.edit)
      NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, m.edit, OBJID_CLIENT, CHILDID_SELF);
  }
  return G_SOURCE_REMOVE;
}

void AtspiBridge::OnEvent(AtspiEvent* event, void* self) {
  static_cast<AtspiBridge*>(self)->NewRound();
  if (event && event->source) static_cast<AtspiBridge*>(self)->Handle(*event);
  if (event) g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiBridge::Handle(const AtspiEvent& e) {
  if (!IsOurs(e.source) || !e.type) return;
  children_.Forget();  // the program has told of something: its containers are asked again
  const std::string type = e.type;
  if (type == "window:create" || type == "window:destroy" || type == "object:state-changed:focused") ForgetTops();
  if (type == "window:create") {
    AddTop(e.source, /*waitForFocus=*/true);
    return;
  }
  if (type == "window:destroy") {
    RemoveTop(e.source);
    return;
  }
  if (type == "window:activate") {
    for (auto& [top, other] : mirrors_) other.focusLeft = false;  // a window coming in front moves the focus
    if (FocusElsewhere()) {
      if (Mirror* m = MirrorOf(e.source)) FocusGone(*m);
      return;
    }
    Mirror* m = MirrorOrAdd(e.source);
    if (!m) return;
    SetActive(true);
    // A menu's own window (a combo box's list, a context menu) is not a window in front, as a menu is not: the
    // window it opened from stays in front, and is not brought in front anew, and read again with its title,
    // when the menu closes.
    if (IsMenuWindow(e.source)) {
      menuOpenedFrom_ = GetForegroundWindow();
      openMenu_ = m->top;
      // The focus has moved into the menu: when it comes back to the window's control as the menu closes, the
      // control is read again, and takes the keys again.
      for (auto& [top, opener] : mirrors_) {
        if (opener.hwnd == menuOpenedFrom_) opener.deactivatedAt = 0;
      }
      return;
    }
    const bool fromMenu = menuOpenedFrom_ == m->hwnd && GetForegroundWindow() == m->hwnd;
    menuOpenedFrom_ = nullptr;
    // A window in front again as a grab of the keyboard ends, the display's input focus never having left it
    // (a window manager's switcher that goes on to another window a moment later), is not brought in front
    // anew: that would read it again.
    const bool regained = m->deactivatedAt != 0 && focusWindow_ && focusWindow_() == m->deactivatedAt;
    // Nor is a window in front that was never left: Qt tells its window's activation again as a menu of the
    // window opens and closes, and bringing it in front would read its title again with the menu's next item.
    // So is the window a menu that popped up by itself was opened from, while it is open or just closed.
    const bool kept = (m->deactivatedAt == 0 && m->focusHeld) || (poppedFromTop_ && poppedFromTop_ == m->top);
    if (!fromMenu && ((!regained && !kept) || GetForegroundWindow() != m->hwnd)) SetForegroundWindow(m->hwnd);
    Prune(m);
    return;
  }
  if (type == "window:deactivate") {
    // The display's input focus when the window lost it first: Qt tells a window's deactivation again as it
    // comes back from a dialog, when the display's focus is back on it.
    if (Mirror* m = MirrorOf(e.source); m && m->top == e.source && m->deactivatedAt == 0) {
      m->deactivatedAt = focusWindow_ ? focusWindow_() : 0;
      m->focusLeft = false;
    }
    // A grab of the keyboard (the desktop reader's reading mode) deactivates the window it leaves the input
    // focus in; so does a window of the application coming in front of another.
    if (!focusInApplication_ || !focusInApplication_()) SetActive(false);
    return;
  }
  if (type == "object:state-changed:focused") {
    // Whether the focus comes back to what lost it (the focused object, or the list or table whose row or cell
    // had it), nothing having taken it meanwhile: anything taking it tells that the focus has moved, be it heard
    // of or not.
    bool leftForNone = false;
    if (e.detail1) {
      for (auto& [top, other] : mirrors_) {
        leftForNone =
            leftForNone || (other.focusLeft && (other.focus == e.source || other.focusTarget == e.source));
        other.focusLeft = false;
      }
    }
    Mirror* m = e.detail1 ? MirrorOrAdd(e.source) : MirrorOf(e.source);
    if (!m) return;
    if (m->text == e.source) m->textStateKnown = false;
    if (!e.detail1) {
      if (m->focus == e.source) m->focusHeld = false;
      // Lost to nothing, as far as the bridge can tell: the window still active, the display's input focus not
      // gone to another application's window.
      if ((m->focus == e.source || m->focusTarget == e.source) && m->deactivatedAt == 0 && !FocusElsewhere())
        m->focusLeft = true;
      return;
    }
    // GTK tells the focus of a menu again as one of its items that opens a submenu is reached, the item
    // being told a moment later: a menu whose item is chosen is not where the focus is.
    if (RoleOf(e.source) == ATSPI_ROLE_MENU && HasChosenItem(e.source)) return;
    if (FocusElsewhere()) {
      FocusGone(*m);
      return;
    }
    if (m->top != lastFocusTop_) {  // the focus went into another top-level: the program may have closed one
      lastFocusTop_ = m->top;
      Prune(m);
    }
    // The focus given back where it was, the display's input focus never having moved (a grab of the
    // keyboard has begun or ended), has not moved either; nor has a focus told again to the object that
    // never lost it (GTK tells it twice when its window comes back).
    // Nor has a focus given back to the object that lost it, nothing having taken it meanwhile.
    // The focus coming back to the control a menu that popped up by itself was opened from has moved, though: the
    // menu had the keys meanwhile, and the control is read again.
    const bool backFromMenu = poppedFrom_ == e.source && poppedFromTop_ == m->top;
    const bool unmoved =
        !backFromMenu &&
        (leftForNone ||
         (m->focus == e.source &&
          (m->focusHeld || (m->deactivatedAt != 0 && focusWindow_ && focusWindow_() == m->deactivatedAt))));
    if (backFromMenu) ForgetPopped();
    m->deactivatedAt = 0;
    m->focusHeld = true;
    // GTK tells the focus of a tab list, then of its chosen tab, as which the list has been read.
    const bool tabOfList = !unmoved && m->focus && m->held == e.source && m->focusTarget == e.source &&
                           RoleOf(m->focus) == ATSPI_ROLE_PAGE_TAB_LIST;
    if (tabOfList) {
      g_object_unref(m->focus);
      m->focus = static_cast<AtspiAccessible*>(g_object_ref(e.source));
      return;
    }
    if (!unmoved) Focus(*m, e.source);
    return;
  }
  if (type == kShownEvent) {
    if (e.detail1) {
      PoppedUp(e.source);
      // A static text shown in a dialog (a message box's details, shown on asking) is said as a status text is.
      if (IsStaticText(e.source, RoleOf(e.source))) Notify(EVENT_OBJECT_NAMECHANGE, e.source);
    } else {
      HiddenAway(e.source);
    }
    return;
  }
  if (type.rfind("object:state-changed:", 0) == 0) {
    const std::string kind = type.substr(std::strlen("object:state-changed:"));
    for (auto& [top, m] : mirrors_) {
      if (m.text == e.source) m.textStateKnown = false;
    }
    for (const char* quiet : kQuietStateChanges) {
      if (kind == quiet) return;
    }
    // A tree's row expanded or collapsed, or a list's row checked, is told by its cells: it is the row's change.
    if ((kind == "expanded" || (kind == "checked" && RoleOf(e.source) == ATSPI_ROLE_TABLE_CELL)) &&
        NotifyRow(EVENT_OBJECT_STATECHANGE, e.source))
      return;
    Notify(EVENT_OBJECT_STATECHANGE, e.source);
    return;
  }
  if (type == "object:property-change:accessible-name") {
    if (Mirror* m = MirrorOf(e.source); m && m->top == e.source) SetWindowTextW(m->hwnd, NameOf(e.source).c_str());
    // A combo box that has no name of its own is named by its current item: its value has changed, unless the
    // focus is in its field, whose own change tells it.
    const AtspiRole role = RoleOf(e.source);
    if (role == ATSPI_ROLE_LABEL) {
      // A label given its text while its window is being built (Qt names a dialog's labels after telling of the
      // dialog) is read with the window as it is shown, not said again after it.
      const Mirror* shown = MirrorOf(e.source);
      if (!shown || !shown->shown) return;
      if (std::find(renamedLabels_.begin(), renamedLabels_.end(), e.source) == renamedLabels_.end() &&
          renamedLabels_.size() < kMaxRenamedLabels)
        renamedLabels_.push_back(static_cast<AtspiAccessible*>(g_object_ref(e.source)));
      if (!renamedCheck_) renamedCheck_ = g_timeout_add(kRenamedLabelMs, TellRenamedLabels, this);
      return;
    }
    const bool combo = role == ATSPI_ROLE_COMBO_BOX;
    if (combo && HoldsFieldOf(e.source)) return;
    Notify(combo ? EVENT_OBJECT_VALUECHANGE : EVENT_OBJECT_NAMECHANGE, e.source);
    return;
  }
  if (type == "object:property-change:accessible-value" || type == "object:value-changed" ||
      type.rfind("object:text-changed", 0) == 0) {
    Mirror* m = MirrorHolding(e.source);
    if (m && m->text == e.source && type.rfind("object:text-changed", 0) == 0) {
      const bool inserted = type.rfind("object:text-changed:insert", 0) == 0;
      TextChanged(*m, e, inserted);
      if (!inserted && !m->editForSpin && m->state != Content::kNone && m->content.Length() == 0) {
        // Emptied: told when no insertion follows at once, or with the insertion that follows.
        if (emptied_) g_source_remove(emptied_);
        emptied_ = g_timeout_add(kReplacementMs, TellEmptied, this);
        return;
      }
      if (inserted && emptied_) {  // the removal and the insertion are one change, told once
        g_source_remove(emptied_);
        emptied_ = 0;
      }
    }
    if (m && m->text == e.source && m->editForSpin) {
      // The arrows change the whole number, which toolkits tell as its removal, its insertion and a new value:
      // told once, when the program has told all.
      if (!spinChange_) spinChange_ = g_idle_add(TellSpinChange, this);
      return;
    }
    Notify(EVENT_OBJECT_VALUECHANGE, e.source);
    return;
  }
  if (type == "object:active-descendant-changed") {
    Mirror* m = MirrorHolding(e.source);
    if (!m || m->listed != e.source || !G_VALUE_HOLDS(&e.any_data, ATSPI_TYPE_ACCESSIBLE)) return;
    auto* item = static_cast<AtspiAccessible*>(g_value_get_object(&e.any_data));
    const int row = item ? RowOf(e.source, item) : -1;
    if (row >= 0 && row != m->row) FocusRow(*m, row);
    return;
  }
  if (type == "object:selection-changed") {
    // A combo box that has no name tells the change of its current item by its selection alone (GTK's, whose
    // items are drawn by renderers of its own: a print dialog's paper sizes); one named by its item tells it
    // by its name's change.
    const bool nameless = RoleOf(e.source) == ATSPI_ROLE_COMBO_BOX && NameOf(e.source).empty();
    Notify(nameless ? EVENT_OBJECT_VALUECHANGE : EVENT_OBJECT_SELECTION, e.source);
    return;
  }
  if (type == "object:text-caret-moved") {
    Mirror* m = MirrorOf(e.source);
    if (m && m->text == e.source) {
      m->caret = e.detail1;  // the move tells where the caret went
      m->caretTold = true;
      m->selectionUntold = false;
    }
    if (m && m->text == e.source && m->edit) NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, m->edit, OBJID_CARET, 0);
    return;
  }
  if (type == "object:text-selection-changed") {
    if (Mirror* m = MirrorHolding(e.source); m && m->text == e.source) {
      m->noSelection = false;
      m->selectionUntold = true;
      if (!selectionCheck_) selectionCheck_ = g_timeout_add(kUntoldCaretMs, TellUntoldSelection, this);
    }
  }
}

bool AtspiBridge::HoldsFieldOf(AtspiAccessible* combo) {
  for (auto& [top, m] : mirrors_) {
    if (!m.text || m.text != m.focusTarget) continue;
    AtspiAccessible* parent = atspi_accessible_get_parent(m.text, nullptr);
    if (parent) g_object_unref(parent);
    if (parent == combo) return true;
  }
  return false;
}

bool AtspiBridge::IsMenuWindow(AtspiAccessible* top) {
  const AtspiRole own = RoleOf(top);
  if (own == ATSPI_ROLE_POPUP_MENU || own == ATSPI_ROLE_MENU) return true;  // Qt's menus are top-levels themselves
  if (own != ATSPI_ROLE_WINDOW || atspi_accessible_get_child_count(top, nullptr) != 1) return false;
  AtspiAccessible* child = atspi_accessible_get_child_at_index(top, 0, nullptr);
  if (!child) return false;
  const AtspiRole role = RoleOf(child);
  g_object_unref(child);
  return role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU;
}

void AtspiBridge::PoppedUp(AtspiAccessible* object) {
  const AtspiRole role = RoleOf(object);
  if (role != ATSPI_ROLE_POPUP_MENU && role != ATSPI_ROLE_MENU) return;
  // A menu that opens from an item (of a menu bar, of another menu) is told by its item taking the focus.
  AtspiAccessible* parent = atspi_accessible_get_parent(object, nullptr);
  const bool byItself = parent == application_;
  if (parent) g_object_unref(parent);
  if (!byItself) return;
  Mirror* menu = MirrorOrAdd(object);
  if (!menu) return;
  NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, menu->hwnd, OBJID_CLIENT, CHILDID_SELF);
  // The menu takes the keys from the control that had the focus: Down is the menu's, not a line for an editor to
  // read. The control is read again when the focus comes back to it.
  HWND focus = GetFocus();
  for (auto& [top, m] : mirrors_) {
    if (!focus || !m.focus || &m == menu || (focus != m.edit && focus != m.holder && focus != m.list)) continue;
    ForgetPopped();
    poppedMenu_ = static_cast<AtspiAccessible*>(g_object_ref(object));
    poppedFromTop_ = static_cast<AtspiAccessible*>(g_object_ref(m.top));
    poppedFrom_ = static_cast<AtspiAccessible*>(g_object_ref(m.focus));
    SetFocus(nullptr);
    break;
  }
}

void AtspiBridge::HiddenAway(AtspiAccessible* object) {
  if (!poppedMenu_ || object != poppedMenu_) return;
  if (menuClosed_) g_source_remove(menuClosed_);
  menuClosed_ = g_timeout_add(kMenuClosedMs, TellMenuClosed, this);
}

gboolean AtspiBridge::TellMenuClosed(gpointer self) {
  auto* bridge = static_cast<AtspiBridge*>(self);
  bridge->menuClosed_ = 0;
  auto it = bridge->poppedFromTop_ ? bridge->mirrors_.find(bridge->poppedFromTop_) : bridge->mirrors_.end();
  AtspiAccessible* control =
      bridge->poppedFrom_ ? static_cast<AtspiAccessible*>(g_object_ref(bridge->poppedFrom_)) : nullptr;
  const Mirror* menu = bridge->poppedMenu_ ? bridge->MirrorOf(bridge->poppedMenu_) : nullptr;
  bridge->ForgetPopped();
  // The focus still in the menu, or nowhere: nothing took it as the menu closed, and it is back on the control.
  HWND focus = GetFocus();
  const bool untold = !focus || (menu && GetAncestor(focus, GA_ROOT) == menu->hwnd);
  if (control && it != bridge->mirrors_.end() && untold && bridge->active_ && !bridge->FocusElsewhere()) {
    bridge->Focus(it->second, control);
  }
  if (control) g_object_unref(control);
  return G_SOURCE_REMOVE;
}

void AtspiBridge::ForgetPopped() {
  if (menuClosed_) g_source_remove(menuClosed_);
  menuClosed_ = 0;
  Forget(poppedMenu_);
  Forget(poppedFromTop_);
  Forget(poppedFrom_);
}

bool AtspiBridge::FocusElsewhere() {
  return focusWindow_ && focusInApplication_ && focusWindow_() != 0 && !focusInApplication_();
}

void AtspiBridge::FocusGone(Mirror& m) {
  // The focus has left for another application's window: when it comes back to the object that had it, it has
  // moved, and is read.
  m.focusHeld = false;
  m.focusLeft = false;
  m.deactivatedAt = 0;
}

LRESULT AtspiBridge::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // An activated mirror does not take the focus itself, as a window does by default: the program tells where its
  // focus goes, and the window's own object would be read first.
  if (msg == WM_ACTIVATE) return 0;
  Mirror* m = MirrorOfWindow(hwnd);
  if (!m) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const bool edit = hwnd == m->edit;
  if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && hwnd != m->upDown) {
    if (hwnd == m->hwnd) return LresultFromObject(IID_IAccessible, wParam, m->client.Get());
    // A focus window's object is the object it stands for.
    AtspiAccessible* held = edit ? m->text : hwnd == m->holder ? m->held : m->listed;
    if (!held) return 0;
    com::ComPtr<IAccessible> object;
    object.Attach(ObjectFor(hwnd, held));
    return object ? LresultFromObject(IID_IAccessible, wParam, object.Get()) : 0;
  }
  if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CARET && edit && m->text) {
    com::ComPtr<IAccessible> caret = static_cast<IAccessible*>(com::Make<AtspiCaret>(hwnd, m->text).Get());
    return caret ? LresultFromObject(IID_IAccessible, wParam, caret.Get()) : 0;
  }
  if (!edit || !m->text) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const bool password = m->password;
  AtspiText* text = atspi_accessible_get_text_iface(m->text);
  LRESULT result = 0;
  switch (msg) {
    case WM_GETTEXTLENGTH:
      if (HasContent(*m)) result = static_cast<LRESULT>(m->content.Text().size());
      else if (password && text) result = atspi_text_get_character_count(text, nullptr);  // its length alone
      break;
    case WM_GETTEXT: {
      if (!wParam || !lParam) break;
      auto* out = reinterpret_cast<char16_t*>(lParam);
      out[0] = 0;
      if (password || !HasContent(*m)) break;  // a password's text is never read
      const std::u16string& s = m->content.Text();
      const size_t n = std::min<size_t>(s.size(), wParam - 1);
      std::memcpy(out, s.data(), n * sizeof(char16_t));
      out[n] = 0;
      result = static_cast<LRESULT>(n);
      break;
    }
    case EM_GETSEL: {
      DWORD start = 0, end = 0;
      if (auto kept = selections_.find(m->text); kept != selections_.end()) {
        start = kept->second.first;
        end = kept->second.second;
      } else if (text) {
        HasContent(*m);  // the positions are the edit's
        if (active_ && m->caret >= 0 && m->noSelection) {  // told by the events heard since it was asked
          start = end = EditOffset(*m, m->caret);
        } else {
          const bool selected = atspi_text_get_n_selections(text, nullptr) > 0;
          AtspiRange* range = selected ? atspi_text_get_selection(text, 0, nullptr) : nullptr;
          if (range) {
            start = EditOffset(*m, range->start_offset);
            end = EditOffset(*m, range->end_offset);
            g_free(range);
          } else {
            // Told by its moves when they are heard (a toolkit tells of a change of the selection at every key,
            // the selection's other end moving with the caret).
            if (!active_ || m->caret < 0) m->caret = atspi_text_get_caret_offset(text, nullptr);
            start = end = EditOffset(*m, m->caret);
          }
          m->noSelection = !selected && m->caret >= 0;
        }
        selections_[m->text] = {start, end};
      }
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      result = static_cast<LRESULT>(std::min<DWORD>(start, 0xFFFF) | (std::min<DWORD>(end, 0xFFFF) << 16));
      break;
    }
    case EM_GETPASSWORDCHAR:
      result = password ? u'*' : 0;
      break;
    default:
      result = DefWindowProcW(hwnd, msg, wParam, lParam);
      break;
  }
  if (text) g_object_unref(text);
  return result;
}

void AtspiBridge::SetActive(bool active) {
  if (active == active_ || !listener_) return;
  active_ = active;
  std::vector<const char*> types(std::begin(kKeyEvents), std::end(kKeyEvents));
  if (popupsShown_) types.push_back(kShownEvent);
  for (const char* type : types) {
    if (active) {
      atspi_event_listener_register(listener_, type, nullptr);
      rules_.Limit(type);
    } else {
      atspi_event_listener_deregister(listener_, type, nullptr);
      rules_.Release(type);
    }
  }
  for (auto& [top, m] : mirrors_) {
    if (active) {
      // What changed while nothing was heard: the titles, and the focused text, taken afresh.
      SetWindowTextW(m.hwnd, NameOf(top).c_str());
      m.retakes = 0;
      TakeText(m);
    } else {
      m.state = Content::kNone;  // no longer kept
      m.content.Clear();
      m.textStateKnown = false;
    }
  }
  if (activity_) activity_(active);
}

LONG AtspiBridge::StateOf(AtspiAccessible* object, AtspiRole role) {
  for (auto& [top, m] : mirrors_) {
    if (object != m.text || m.text != m.focusTarget || !active_) continue;
    if (!m.textStateKnown) {
      m.textState = atspi::StateOf(object, role);
      m.textStateKnown = true;
    }
    return m.textState;
  }
  auto it = states_.find(object);
  if (it == states_.end()) it = states_.emplace(object, atspi::StateOf(object, role)).first;
  return it->second;
}

void AtspiBridge::KeyGoesDown(unsigned vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
      for (auto& [top, m] : mirrors_) {
        m.caretAtKey = m.caret;
        // The caret stays as its moves told it, and is asked afresh only while the move of the key before is
        // still untold: a key that moves the caret would otherwise ask the application twice.
        if (!m.caretTold) m.caret = -1;
        m.caretTold = false;
      }
      if (caretCheck_) g_source_remove(caretCheck_);
      caretCheck_ = g_timeout_add(kUntoldCaretMs, TellUntoldCaret, this);
      selections_.clear();
      if (vk == VK_LEFT || vk == VK_RIGHT) LookForExpansion();
      break;
    case VK_SPACE:
      LookForExpansion();  // an item checked
      break;
    case VK_SHIFT:
    case 'A':
      // A key moving the caret with Shift held selects, and so does Ctrl+A: GTK tells the caret's move before the
      // selection's change, so that the selection is asked of the application with the move, not taken as none.
      for (auto& [top, m] : mirrors_) m.noSelection = false;
      break;
    case VK_PRIOR:  // the hook library reads the line a page key comes to by a timer of its own
    case VK_NEXT:
      for (auto& [top, m] : mirrors_) m.caret = -1;
      selections_.clear();
      break;
    default:
      break;
  }
}

}  // namespace zelora::msaa::atspi
