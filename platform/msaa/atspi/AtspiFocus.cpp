// The bridge's focus: the windows that hold it for the focused text, list or control, and the events that tell
// of it and of the focused object's changes.
#include <algorithm>

#include "AtspiBridge.h"
#include "AtspiObject.h"
#include "AtspiRoles.h"
#include "AtspiRows.h"
#include "msaa/objectbase.h"
#include "win/controls.h"

namespace zelora::msaa::atspi {
namespace {

// The width of a spin button's arrows, at the right of its field.
constexpr LONG kArrowsWidth = 16;
// How far up from a button the combo box it belongs to is looked for (GTK focuses a button inside the box).
constexpr int kComboPartDepth = 3;
// After Left or Right in a tree that tells no expanding of its rows (Space on a list's item that tells no
// checking): the first look at the focused row, and how many are made, each waiting twice as long as the one
// before (a busy program does the key late).
constexpr guint kUntoldExpansionMs = 50;
constexpr int kExpansionLooks = 6;
constexpr LONG kExpansionStates = STATE_SYSTEM_EXPANDED | STATE_SYSTEM_COLLAPSED;

void PlaceChild(HWND hwnd, const RECT& r, HWND parent) {
  POINT origin{0, 0};  // a child's position is its parent's client coordinates
  ClientToScreen(parent, &origin);
  MoveWindow(hwnd, r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top, FALSE);
}

// A focus window is made hidden and shown with its top-level (AtspiBridge::Reveal): the hook library reads the
// events of a window it has seen shown, and a dialog's are read once it is shown.
HWND MakeChild(const char16_t* cls, HWND parent) {
  return CreateWindowExW(0, cls, u"", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
}

AtspiAccessible* Ref(AtspiAccessible* a) { return static_cast<AtspiAccessible*>(g_object_ref(a)); }

// The combo box a focused button is part of (a new reference), or null.
AtspiAccessible* ComboOfPart(AtspiAccessible* object) {
  const AtspiRole role = RoleOf(object);
  if (role != ATSPI_ROLE_PUSH_BUTTON && role != ATSPI_ROLE_TOGGLE_BUTTON) return nullptr;
  AtspiAccessible* at = Ref(object);
  for (int depth = 0; depth < kComboPartDepth; ++depth) {
    AtspiAccessible* up = atspi_accessible_get_parent(at, nullptr);
    g_object_unref(at);
    if (!up) return nullptr;
    if (RoleOf(up) == ATSPI_ROLE_COMBO_BOX) return up;
    at = up;
  }
  g_object_unref(at);
  return nullptr;
}

// The field of a combo box one types into (a new reference), or null. Qt tells the focus of the box while its
// field takes the keys, which GTK focuses itself.
AtspiAccessible* FieldOfCombo(AtspiAccessible* object) {
  if (RoleOf(object) != ATSPI_ROLE_COMBO_BOX) return nullptr;
  AtspiAccessible* field = ComboFieldOf(object);
  if (field && !HasState(field, ATSPI_STATE_EDITABLE)) {
    g_object_unref(field);
    field = nullptr;
  }
  return field;
}

// Whether a text is the field of a combo box.
bool IsComboField(AtspiAccessible* text) {
  AtspiAccessible* parent = atspi_accessible_get_parent(text, nullptr);
  if (!parent) return false;
  const bool combo = RoleOf(parent) == ATSPI_ROLE_COMBO_BOX;
  g_object_unref(parent);
  return combo;
}

bool IsItemList(AtspiAccessible* a) {
  const AtspiRole role = RoleOf(a);
  return role == ATSPI_ROLE_LIST || role == ATSPI_ROLE_LIST_BOX;
}

// A list's first selected item (or row; a table with none selected, the row of its current cell), or -1.
int FirstSelected(AtspiAccessible* list) {
  if (IsRowTable(list)) {
    const int row = FirstSelectedRow(list);
    return row >= 0 ? row : CurrentCellRow(list);
  }
  AtspiSelection* selection = atspi_accessible_get_selection_iface(list);
  if (!selection) return FirstSelectedRow(list);  // Qt's list tells its selection as a table of one column
  AtspiAccessible* item = atspi_selection_get_n_selected_children(selection, nullptr) > 0
                              ? atspi_selection_get_selected_child(selection, 0, nullptr)
                              : nullptr;
  g_object_unref(selection);
  if (!item) return -1;
  const int index = atspi_accessible_get_index_in_parent(item, nullptr);
  g_object_unref(item);
  return index;
}

// The chosen tab of a tab bar (a new reference), or null. Qt tells the focus of the bar, not of its tab, as the
// bar takes the focus, and marks its current tab focused rather than selected; the bar's tabs are few.
constexpr int kMaxTabs = 64;
AtspiAccessible* ChosenTab(AtspiAccessible* bar) {
  if (RoleOf(bar) != ATSPI_ROLE_PAGE_TAB_LIST) return nullptr;
  const gint tabs = std::min<gint>(atspi_accessible_get_child_count(bar, nullptr), kMaxTabs);
  for (gint i = 0; i < tabs; ++i) {
    AtspiAccessible* tab = atspi_accessible_get_child_at_index(bar, i, nullptr);
    if (!tab) continue;
    if (RoleOf(tab) == ATSPI_ROLE_PAGE_TAB &&
        (HasState(tab, ATSPI_STATE_SELECTED) || HasState(tab, ATSPI_STATE_FOCUSED)))
      return tab;
    g_object_unref(tab);
  }
  return nullptr;
}

// The chosen day of a calendar's grid of days, or of the calendar holding it (a new reference), or null: Qt tells
// the focus of the grid or of the calendar, not of the day, as the calendar takes the focus. A month's grid holds
// some eighty cells and headers; the calendar, its bar and its grid.
constexpr int kMaxDayGridParts = 128;
constexpr int kCalendarParts = 2;
AtspiAccessible* ChosenDay(AtspiAccessible* object) {
  if (RoleOf(object) != ATSPI_ROLE_TABLE) return nullptr;
  AtspiAccessible* grid = nullptr;
  if (IsDayGrid(object)) {
    grid = Ref(object);
  } else if (atspi_accessible_get_child_count(object, nullptr) == kCalendarParts) {
    grid = atspi_accessible_get_child_at_index(object, kCalendarParts - 1, nullptr);
    if (grid && !IsDayGrid(grid)) {
      g_object_unref(grid);
      grid = nullptr;
    }
  }
  if (!grid) return nullptr;
  AtspiAccessible* day = nullptr;
  const gint parts = std::min<gint>(atspi_accessible_get_child_count(grid, nullptr), kMaxDayGridParts);
  for (gint i = 0; i < parts; ++i) {
    AtspiAccessible* cell = atspi_accessible_get_child_at_index(grid, i, nullptr);
    if (!cell) continue;
    if (RoleOf(cell) == ATSPI_ROLE_TABLE_CELL && HasState(cell, ATSPI_STATE_SELECTED)) {
      day = cell;
      break;
    }
    g_object_unref(cell);
  }
  g_object_unref(grid);
  return day;
}

// How far up from a field the tool bar it stands in is looked for, and how many of the bar's parts (its items, and
// what each holds) are asked for.
constexpr int kBarFieldDepth = 4;
constexpr gint kMaxBarItems = 32;
constexpr gint kMaxBarItemParts = 4;

// GTK makes the object of a control only once it is asked for, and tells nothing of a control whose object was
// never made: the parts of the tool bar a field stands in are asked for as the field takes the focus, so that the
// bar's status text (the count of a find bar's search) tells its changes.
void MakeBarParts(AtspiAccessible* field) {
  AtspiAccessible* bar = Ref(field);
  for (int depth = 0; depth < kBarFieldDepth && bar && RoleOf(bar) != ATSPI_ROLE_TOOL_BAR; ++depth) {
    AtspiAccessible* up = atspi_accessible_get_parent(bar, nullptr);
    g_object_unref(bar);
    bar = up;
  }
  if (!bar) return;
  if (RoleOf(bar) == ATSPI_ROLE_TOOL_BAR) {
    const gint items = std::min<gint>(atspi_accessible_get_child_count(bar, nullptr), kMaxBarItems);
    for (gint i = 0; i < items; ++i) {
      AtspiAccessible* item = atspi_accessible_get_child_at_index(bar, i, nullptr);
      if (!item) continue;
      const gint parts = std::min<gint>(atspi_accessible_get_child_count(item, nullptr), kMaxBarItemParts);
      for (gint j = 0; j < parts; ++j) {
        if (AtspiAccessible* part = atspi_accessible_get_child_at_index(item, j, nullptr)) g_object_unref(part);
      }
      g_object_unref(item);
    }
  }
  g_object_unref(bar);
}

// Qt tells no row of its trees expanded or collapsed.
bool TellsNoExpansion(AtspiAccessible* list) { return list && RoleOf(list) == ATSPI_ROLE_TREE; }

// The states of a list's row (or item) whose changes the program keeps to itself, or 0; `now` is given them as
// they stand. Qt tells no row of its trees expanded or collapsed, nor an item of its lists checked.
LONG UntoldStates(AtspiAccessible* list, int row, LONG* now) {
  *now = 0;
  if (!list || row < 0) return 0;
  if (TellsNoExpansion(list)) {
    *now = RowState(list, row) & kExpansionStates;
    return *now ? kExpansionStates : 0;  // a row with nothing below it is neither
  }
  if (!IsItemList(list)) return 0;
  AtspiAccessible* item = atspi_accessible_get_child_at_index(list, row, nullptr);
  if (!item) return 0;
  *now = StateOf(item) & STATE_SYSTEM_CHECKED;
  g_object_unref(item);
  return STATE_SYSTEM_CHECKED;
}

// Whether one of the first items of a list is checked.
constexpr int kMaxCheckedLook = 64;
bool HasCheckedItem(AtspiAccessible* list) {
  if (!IsItemList(list)) return false;
  const gint items = std::min<gint>(atspi_accessible_get_child_count(list, nullptr), kMaxCheckedLook);
  for (gint i = 0; i < items; ++i) {
    AtspiAccessible* item = atspi_accessible_get_child_at_index(list, i, nullptr);
    if (!item) continue;
    const bool checked = HasState(item, ATSPI_STATE_CHECKED);
    g_object_unref(item);
    if (checked) return true;
  }
  return false;
}

}  // namespace

int AtspiBridge::RowOf(AtspiAccessible* list, AtspiAccessible* part) {
  if (IsRowTable(list)) return RowOfCell(list, part);
  return atspi_accessible_get_index_in_parent(part, nullptr);
}

bool AtspiBridge::IsAlongRow(const Mirror& m, AtspiAccessible* table, AtspiAccessible* cell) {
  return table == m.listed && m.focusTarget == m.listed && m.list && m.row >= 0 &&
         RoleOf(cell) == ATSPI_ROLE_TABLE_CELL && RoleOf(table) == ATSPI_ROLE_TABLE && RowOf(table, cell) == m.row;
}

void AtspiBridge::Focus(Mirror& m, AtspiAccessible* object) {
  for (auto& [top, other] : mirrors_) other.focusLeft = false;
  if (m.focus) g_object_unref(m.focus);
  m.focus = Ref(object);
  const AtspiRole role = RoleOf(object);
  AtspiAccessible* parent = role == ATSPI_ROLE_TABLE_CELL || role == ATSPI_ROLE_LIST_ITEM
                                ? atspi_accessible_get_parent(object, nullptr)
                                : nullptr;
  if (parent && IsAlongRow(m, parent, object)) {
    // Read alone, after its column's name, in the table's own window: a move to another row after it is read as
    // a move within the table, not as the focus coming into it again with the table's name.
    NotifyWinEvent(EVENT_OBJECT_FOCUS, m.list, OBJID_CLIENT, EventChild(object));
  } else if (parent && (IsRowTable(parent) || (role == ATSPI_ROLE_LIST_ITEM && IsItemList(parent)))) {
    HoldList(m, parent, RowOf(parent, object));
  } else if (IsRowTable(object) || IsItemList(object)) {
    HoldList(m, object, FirstSelected(object));
  } else if (AtspiAccessible* day = ChosenDay(object)) {
    HoldControl(m, day);  // read as a move to a day reads it
    g_object_unref(day);
  } else if (IsTextRole(role)) {
    HoldText(m, object);
  } else if (AtspiAccessible* field = FieldOfCombo(object)) {
    HoldText(m, field);
    g_object_unref(field);
  } else if (AtspiAccessible* combo = ComboOfPart(object)) {
    HoldControl(m, combo);
    g_object_unref(combo);
  } else if (AtspiAccessible* tab = ChosenTab(object)) {
    HoldControl(m, tab);  // read as the tab a move along the bar reads
    g_object_unref(tab);
  } else {
    HoldControl(m, object);
  }
  if (parent) g_object_unref(parent);
  ShowSoon(m);  // a new dialog, read with its focus
}

void AtspiBridge::HoldText(Mirror& m, AtspiAccessible* object) {
  // The hook library looks for a field's arrows once for its window: a spin button gets an edit of its own.
  // So does the field of a combo box one types into: Up and Down put the next item's whole text in place of its
  // own, as a spin button's arrows do its number, to be said once when the program has told all of the change
  // (Qt tells of the key before it changes the text).
  const bool spin = RoleOf(object) == ATSPI_ROLE_SPIN_BUTTON || IsComboField(object);
  if (m.edit && spin != m.editForSpin) {
    DestroyWindow(m.edit);
    m.edit = nullptr;
  }
  if (m.upDown && !spin) {
    DestroyWindow(m.upDown);
    m.upDown = nullptr;
  }
  if (m.text) g_object_unref(m.text);
  m.text = Ref(object);
  m.password = RoleOf(object) == ATSPI_ROLE_PASSWORD_TEXT;
  m.focusTarget = object;
  objects_.erase(object);  // its object now lives in the edit window
  m.retakes = 0;
  TakeText(m);
  MakeBarParts(object);
  if (!m.edit) {
    m.edit = MakeChild(kEditClass, m.hwnd);
    m.editForSpin = spin;
  }
  RECT r = ExtentsOf(object);
  if (spin) {
    if (!m.upDown) m.upDown = MakeChild(kUpDownClass, m.hwnd);
    const LONG arrows = std::min(kArrowsWidth, (r.right - r.left) / 2);
    PlaceChild(m.upDown, RECT{r.right - arrows, r.top, r.right, r.bottom}, m.hwnd);
    r.right -= arrows;
  }
  PlaceChild(m.edit, r, m.hwnd);
  ClientSourceChanged(m.edit);
  Reveal(m);
  if (GetFocus() == m.edit) {
    NotifyWinEvent(EVENT_OBJECT_FOCUS, m.edit, OBJID_CLIENT, CHILDID_SELF);
  } else {
    SetFocus(m.edit);  // raises the focus event of the edit
  }
}

void AtspiBridge::HoldList(Mirror& m, AtspiAccessible* list, int row) {
  m.row = row;
  if (m.list && m.listed == list && m.focusTarget == list && GetFocus() == m.list) {
    FocusRow(m, row);
    return;
  }
  // A window of its own each time the focus comes in, as the hook library names a list when the focus comes
  // into its window. The window is given the focus before it is shown, so that the focus is told once, on
  // its item.
  if (m.list) DestroyWindow(m.list);
  if (m.listed) g_object_unref(m.listed);
  m.listed = Ref(list);
  m.checkItems = HasCheckedItem(list);
  m.focusTarget = list;
  objects_.erase(list);  // its object now lives in the list's window
  m.list = MakeChild(kListClass, m.hwnd);
  PlaceChild(m.list, ExtentsOf(list), m.hwnd);
  SetFocus(m.list);
  Reveal(m);
  FocusRow(m, row);
}

void AtspiBridge::FocusRow(Mirror& m, int row) {
  m.row = row;
  m.rowWatched = UntoldStates(m.listed, row, &m.rowExpansion);
  NotifyWinEvent(EVENT_OBJECT_FOCUS, m.list, OBJID_CLIENT, row >= 0 ? row + 1 : CHILDID_SELF);
}

void AtspiBridge::HoldControl(Mirror& m, AtspiAccessible* control) {
  if (!m.holder) m.holder = MakeChild(kControlClass, m.hwnd);
  if (m.held != control) {
    if (m.held) g_object_unref(m.held);
    m.held = Ref(control);
    objects_.erase(control);  // its object now lives in the holder
    ClientSourceChanged(m.holder);
  }
  m.focusTarget = control;
  PlaceChild(m.holder, ExtentsOf(control), m.hwnd);
  Reveal(m);
  if (GetFocus() == m.holder) {
    NotifyWinEvent(EVENT_OBJECT_FOCUS, m.holder, OBJID_CLIENT, CHILDID_SELF);
  } else {
    SetFocus(m.holder);  // raises the focus event of the holder, whose object the control is
  }
}

void AtspiBridge::Reveal(Mirror& m) {
  if (!m.shown) return;
  for (HWND child : {m.upDown, m.edit, m.holder, m.list}) {  // the arrows first: the field's are told once
    if (child && !IsWindowVisible(child)) ShowWindow(child, SW_SHOWNA);
  }
}

gboolean AtspiBridge::TellUntoldCaret(gpointer self) {
  auto* bridge = static_cast<AtspiBridge*>(self);
  bridge->caretCheck_ = 0;
  for (auto& [top, m] : bridge->mirrors_) {
    // Only the text that has the focus: a window behind a dialog keeps a focused text of its own.
    if (m.caretTold || !bridge->active_ || !m.text || m.text != m.focusTarget || !m.edit || GetFocus() != m.edit ||
        m.editForSpin)
      continue;
    m.caretTold = true;
    AtspiText* text = atspi_accessible_get_text_iface(m.text);
    if (!text) continue;
    const gint at = atspi_text_get_caret_offset(text, nullptr);
    g_object_unref(text);
    if (at < 0 || at == m.caretAtKey) continue;  // it did not move
    m.caret = at;
    bridge->selections_.erase(m.text);
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, m.edit, OBJID_CARET, 0);
  }
  return G_SOURCE_REMOVE;
}

gboolean AtspiBridge::TellUntoldSelection(gpointer self) {
  auto* bridge = static_cast<AtspiBridge*>(self);
  bridge->selectionCheck_ = 0;
  for (auto& [top, m] : bridge->mirrors_) {
    if (!m.selectionUntold) continue;
    m.selectionUntold = false;
    if (!bridge->active_ || !m.text || m.text != m.focusTarget || !m.edit || GetFocus() != m.edit || m.editForSpin)
      continue;
    bridge->selections_.erase(m.text);
    NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, m.edit, OBJID_CARET, 0);
  }
  return G_SOURCE_REMOVE;
}

void AtspiBridge::Notify(DWORD event, AtspiAccessible* object) {
  Mirror* m = MirrorOf(object);
  if (!m) return;
  if (m->text == object && m->edit) {
    NotifyWinEvent(event, m->edit, OBJID_CLIENT, CHILDID_SELF);
  } else if (m->held == object && m->holder) {
    NotifyWinEvent(event, m->holder, OBJID_CLIENT, CHILDID_SELF);
  } else if (m->listed == object && m->list) {
    NotifyWinEvent(event, m->list, OBJID_CLIENT, CHILDID_SELF);
  } else if (object == m->top) {
    NotifyWinEvent(event, m->hwnd, OBJID_CLIENT, CHILDID_SELF);
  } else {
    NotifyWinEvent(event, m->hwnd, OBJID_CLIENT, EventChild(object));
  }
}

void AtspiBridge::LookForExpansion() {
  if (expansionCheck_) g_source_remove(expansionCheck_);
  expansionCheck_ = 0;
  for (auto& [top, m] : mirrors_) {
    if (m.rowWatched == 0 || m.listed != m.focusTarget || !m.list || GetFocus() != m.list) continue;
    expansionLooks_ = kExpansionLooks;
    expansionCheck_ = g_timeout_add(kUntoldExpansionMs, TellUntoldExpansion, this);
    return;
  }
}

gboolean AtspiBridge::TellUntoldExpansion(gpointer self) {
  auto* bridge = static_cast<AtspiBridge*>(self);
  bridge->expansionCheck_ = 0;
  bool waiting = false;
  for (auto& [top, m] : bridge->mirrors_) {
    if (m.rowWatched == 0 || m.listed != m.focusTarget || !m.list || m.row < 0 || GetFocus() != m.list) continue;
    LONG expansion = 0;
    if (UntoldStates(m.listed, m.row, &expansion) != m.rowWatched) continue;
    if (expansion == m.rowExpansion) {
      waiting = true;
      continue;
    }
    m.rowExpansion = expansion;
    if (m.rowWatched == STATE_SYSTEM_CHECKED) m.checkItems = true;
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, m.list, OBJID_CLIENT, m.row + 1);
  }
  if (waiting && --bridge->expansionLooks_ > 0) {
    const guint wait = kUntoldExpansionMs << (kExpansionLooks - bridge->expansionLooks_);
    bridge->expansionCheck_ = g_timeout_add(wait, TellUntoldExpansion, bridge);
  }
  return G_SOURCE_REMOVE;
}

bool AtspiBridge::NotifyRow(DWORD event, AtspiAccessible* cell) {
  AtspiAccessible* parent = nullptr;
  bool told = false;
  for (auto& [top, m] : mirrors_) {
    if (!m.listed || m.listed != m.focusTarget || !m.list || m.row < 0) continue;
    if (!parent) parent = atspi_accessible_get_parent(cell, nullptr);
    if (parent != m.listed || RowOf(m.listed, cell) != m.row) continue;
    NotifyWinEvent(event, m.list, OBJID_CLIENT, m.row + 1);
    told = true;
    break;
  }
  if (parent) g_object_unref(parent);
  return told;
}

}  // namespace zelora::msaa::atspi
