// AT-SPI objects as IAccessible.
#include "AtspiObject.h"

#include <algorithm>
#include <optional>

#include "AtspiBridge.h"
#include "AtspiRoles.h"
#include "AtspiRows.h"
#include "BoundedText.h"
#include "NumberText.h"
#include "ShortcutText.h"
#include "com/ptr.h"
#include "win/text.h"

namespace zelora::msaa::atspi {
namespace {

// How deep and how many of the objects below a list's item are looked at for the labels it shows.
constexpr int kMaxItemDepth = 4;
constexpr int kMaxItemParts = 24;
// How many of a combo box's children are looked through for its field.
constexpr gint kComboParts = 8;
// How many of a GTK container's children are looked through for the label that shows its name.
constexpr gint kFrameLabelParts = 3;
// How many of an item view's siblings are looked through for the label that says it labels the view.
constexpr gint kLabelSiblings = 32;

// A name, description or value as the application gives it, within the bridge's bound (BoundedText.h).
std::u16string Wide(gchar* utf8) {
  std::u16string s = utf8 ? BoundedText(utf8) : std::u16string();
  g_free(utf8);
  return s;
}

}  // namespace

std::u16string NameOf(AtspiAccessible* a) { return Wide(atspi_accessible_get_name(a, nullptr)); }

std::u16string LabelOf(AtspiAccessible* a) {
  std::u16string label;
  GArray* relations = atspi_accessible_get_relation_set(a, nullptr);
  AtspiAccessible* parent = nullptr;
  bool parentAsked = false;
  for (guint i = 0; relations && i < relations->len; ++i) {
    AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
    if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY) {
      const gint n = atspi_relation_get_n_targets(relation);
      for (gint t = 0; t < n; ++t) {
        AtspiAccessible* target = atspi_relation_get_target(relation, t);
        if (!target) continue;
        if (!parentAsked) {
          parent = atspi_accessible_get_parent(a, nullptr);
          parentAsked = true;
        }
        // Qt says a group box labels each control in it: the group is read as the group around the control, and
        // the control by its own name (the font dialog's Strikeout and Underline, both in "Effects").
        const std::u16string name = target == a || target == parent ? std::u16string() : NameOf(target);
        g_object_unref(target);
        if (!name.empty()) AppendWord(&label, name);
      }
    }
    g_object_unref(relation);
  }
  if (relations) g_array_free(relations, TRUE);
  if (parent) g_object_unref(parent);
  return label;
}

namespace {

// The name of the label nearest above `a` among the children of `parent`, in the column `a` stands in (the label
// spans the point a quarter of the way across `a`), or empty: as a control no label names is named by the label
// above it. The font dialog's list of sizes stands under the field of sizes, which its label names.
std::u16string LabelAboveOf(AtspiAccessible* parent, AtspiAccessible* a) {
  const RECT at = ExtentsOf(a);
  if (at.right <= at.left) return {};
  const LONG x = at.left + (at.right - at.left) / 4;
  std::u16string label;
  std::optional<LONG> nearest;
  const gint n = std::min<gint>(atspi_accessible_get_child_count(parent, nullptr), kLabelSiblings);
  for (gint i = 0; i < n; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, nullptr);
    if (!child) continue;
    if (child != a && RoleOf(child) == ATSPI_ROLE_LABEL) {
      const RECT r = ExtentsOf(child);
      if (r.right > r.left && r.bottom <= at.top && r.left <= x && x < r.right && (!nearest || r.bottom > *nearest)) {
        std::u16string name = NameOf(child);
        if (!name.empty()) {
          nearest = r.bottom;
          label = std::move(name);
        }
      }
    }
    g_object_unref(child);
  }
  return label;
}

// The names of the labels beside `a` (children of its parent) whose label-for relation names it, joined by blanks;
// else the label above it (LabelAboveOf). Qt tells a label's buddy on the label's side alone for its item views,
// which have no labelled-by relation: the lists of its font dialog, each shown under its label.
std::u16string LabelBesideOf(AtspiAccessible* a) {
  std::u16string label;
  AtspiAccessible* parent = atspi_accessible_get_parent(a, nullptr);
  if (!parent) return label;
  const gint n = std::min<gint>(atspi_accessible_get_child_count(parent, nullptr), kLabelSiblings);
  for (gint i = 0; i < n; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, nullptr);
    if (!child) continue;
    bool labels = false;
    if (child != a && RoleOf(child) == ATSPI_ROLE_LABEL) {
      GArray* relations = atspi_accessible_get_relation_set(child, nullptr);
      for (guint r = 0; relations && r < relations->len; ++r) {
        AtspiRelation* relation = g_array_index(relations, AtspiRelation*, r);
        if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABEL_FOR) {
          const gint targets = atspi_relation_get_n_targets(relation);
          for (gint t = 0; t < targets && !labels; ++t) {
            AtspiAccessible* target = atspi_relation_get_target(relation, t);
            labels = target == a;
            if (target) g_object_unref(target);
          }
        }
        g_object_unref(relation);
      }
      if (relations) g_array_free(relations, TRUE);
    }
    if (labels) AppendWord(&label, NameOf(child));
    g_object_unref(child);
  }
  if (label.empty()) label = LabelAboveOf(parent, a);
  g_object_unref(parent);
  return label;
}

}  // namespace

void AppendWord(std::u16string* text, const std::u16string& word) {
  if (!text->empty()) *text += u' ';
  *text += word;
}

AtspiAccessible* ComboFieldOf(AtspiAccessible* combo) {
  const gint n = std::min<gint>(atspi_accessible_get_child_count(combo, nullptr), kComboParts);
  for (gint i = 0; i < n; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(combo, i, nullptr);
    if (!child) continue;
    if (IsTextRole(RoleOf(child))) return child;
    g_object_unref(child);
  }
  return nullptr;
}

std::u16string ComboTextOf(AtspiAccessible* a) {
  if (AtspiAccessible* field = ComboFieldOf(a)) {  // a combo box one types into shows its field's text
    std::u16string text;
    const bool shown = ValueOf(field, &text);
    g_object_unref(field);
    if (shown) return text;
  }
  if (AtspiSelection* selection = atspi_accessible_get_selection_iface(a)) {
    AtspiAccessible* chosen = atspi_selection_get_n_selected_children(selection, nullptr) > 0
                                  ? atspi_selection_get_selected_child(selection, 0, nullptr)
                                  : nullptr;
    g_object_unref(selection);
    if (chosen) {
      std::u16string text = NameOf(chosen);
      g_object_unref(chosen);
      if (!text.empty()) return text;
    }
  }
  return NameOf(a);
}

namespace {

// The texts of the labels below `a`, at most kMaxItemDepth levels and `*budget` objects deep, joined by blanks.
void AddItemLabels(AtspiAccessible* a, int depth, int* budget, std::u16string* text) {
  const gint n = atspi_accessible_get_child_count(a, nullptr);
  for (gint i = 0; i < n && --*budget >= 0; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr);
    if (!child) continue;
    if (RoleOf(child) == ATSPI_ROLE_LABEL) {
      const std::u16string name = NameOf(child);
      if (!name.empty()) AppendWord(text, name);
    } else if (depth < kMaxItemDepth) {
      AddItemLabels(child, depth + 1, budget, text);
    }
    g_object_unref(child);
  }
}

}  // namespace

bool IsStaticText(AtspiAccessible* a, AtspiRole role) {
  return role == ATSPI_ROLE_TEXT && !HasState(a, ATSPI_STATE_EDITABLE) && !HasState(a, ATSPI_STATE_FOCUSABLE);
}

std::u16string ReadNameOf(AtspiAccessible* a) {
  std::u16string label = LabelOf(a);
  if (!label.empty()) return label;
  std::u16string name = NameOf(a);
  const AtspiRole role = RoleOf(a);
  if (name.empty() && IsStaticText(a, role)) ValueOf(a, &name);
  if (role == ATSPI_ROLE_COMBO_BOX && name == ComboTextOf(a)) return {};
  if (IsLayoutContainer(a, role, name)) return {};
  if (name.empty() && IsTextRole(role)) {  // the field of a combo box one types into is named by the box
    if (AtspiAccessible* parent = atspi_accessible_get_parent(a, nullptr)) {
      if (RoleOf(parent) == ATSPI_ROLE_COMBO_BOX) name = ReadNameOf(parent);
      g_object_unref(parent);
    }
  }
  if (name.empty() && (HoldsItems(role) || role == ATSPI_ROLE_TABLE)) name = LabelBesideOf(a);
  if (role == ATSPI_ROLE_LIST_ITEM && name.empty()) {
    int budget = kMaxItemParts;
    AddItemLabels(a, 1, &budget, &name);
  }
  if (role == ATSPI_ROLE_TABLE_CELL) {  // a table's cell read alone is read with its column's name
    if (AtspiAccessible* table = atspi_accessible_get_parent(a, nullptr)) {
      if (RoleOf(table) == ATSPI_ROLE_TABLE && IsRowTable(table)) name = CellReading(table, a);
      else if (IsDayGrid(table)) name = DayReading(table, a);
      g_object_unref(table);
    }
  }
  return name;
}

AtspiRole RoleOf(AtspiAccessible* a) { return atspi_accessible_get_role(a, nullptr); }

LONG ReadRoleOf(AtspiAccessible* a, AtspiRole role) {
  // A filler that takes the focus and holds nothing is a control the toolkit gives no role of its own (Qt's grids
  // of a colour dialog's colours, named by their labels): read as the list of choices it is, not as a group, so
  // that a dialog opening on it is read with its title and that control rather than whole.
  if (role == ATSPI_ROLE_FILLER && atspi_accessible_get_child_count(a, nullptr) == 0 &&
      HasState(a, ATSPI_STATE_FOCUSABLE))
    return ROLE_SYSTEM_LIST;
  if (IsStaticText(a, role)) return ROLE_SYSTEM_STATICTEXT;
  return RoleFromAtspi(role);
}

bool IsLayoutContainer(AtspiAccessible* a, AtspiRole role, const std::u16string& name) {
  if ((role != ATSPI_ROLE_PANEL && role != ATSPI_ROLE_FILLER) || name.empty()) return false;
  gchar* toolkit = atspi_accessible_get_toolkit_name(a, nullptr);
  const bool gtk = toolkit && g_ascii_strcasecmp(toolkit, "GTK") == 0;
  g_free(toolkit);
  if (!gtk) return false;
  // A frame shows its name in a label of its own, one of its first children.
  const gint n = std::min<gint>(atspi_accessible_get_child_count(a, nullptr), kFrameLabelParts);
  for (gint i = 0; i < n; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr);
    if (!child) continue;
    const bool shown = RoleOf(child) == ATSPI_ROLE_LABEL && NameOf(child) == name;
    g_object_unref(child);
    if (shown) return false;
  }
  return true;
}

LONG StateOf(AtspiAccessible* a) { return StateOf(a, RoleOf(a)); }

LONG StateOf(AtspiAccessible* a, AtspiRole role) {
  AtspiStateSet* set = atspi_accessible_get_state_set(a);
  LONG state = StateFromAtspi(set, role);
  if (set) g_object_unref(set);
  // Qt does not tell that an item of its menu bar or of a menu opens a menu of its own, which is its child: such
  // an item is read as one that opens a submenu, as GTK's are.
  if (role == ATSPI_ROLE_MENU_ITEM && !(state & STATE_SYSTEM_HASPOPUP) &&
      atspi_accessible_get_child_count(a, nullptr) > 0) {
    if (AtspiAccessible* menu = atspi_accessible_get_child_at_index(a, 0, nullptr)) {
      const AtspiRole childRole = RoleOf(menu);
      if (childRole == ATSPI_ROLE_MENU || childRole == ATSPI_ROLE_POPUP_MENU) state |= STATE_SYSTEM_HASPOPUP;
      g_object_unref(menu);
    }
  }
  return state;
}

bool HasState(AtspiAccessible* a, AtspiStateType state) {
  AtspiStateSet* set = atspi_accessible_get_state_set(a);
  const bool has = set && atspi_state_set_contains(set, state);
  if (set) g_object_unref(set);
  return has;
}

bool HasChosenItem(AtspiAccessible* menu) {
  AtspiSelection* selection = atspi_accessible_get_selection_iface(menu);
  if (!selection) return false;
  const bool chosen = atspi_selection_get_n_selected_children(selection, nullptr) > 0;
  g_object_unref(selection);
  return chosen;
}

bool ValueOf(AtspiAccessible* a, std::u16string* value) {
  const AtspiRole role = RoleOf(a);
  if (role == ATSPI_ROLE_PASSWORD_TEXT) return false;  // its Text interface is never read
  if (role == ATSPI_ROLE_COMBO_BOX) {
    *value = ComboTextOf(a);
    return true;
  }
  if (IsTextRole(role)) {
    AtspiText* text = atspi_accessible_get_text_iface(a);
    if (!text) return false;
    // No more of a long text is asked for than the bound can keep (a character takes a byte or more). An end
    // beyond the text is not asked: Qt's rich texts answer nothing for it.
    const gint bound = static_cast<gint>(kMaxTextBytes) + 1;
    const gint count = atspi_text_get_character_count(text, nullptr);
    gchar* utf8 = atspi_text_get_text(text, 0, count > bound ? bound : -1, nullptr);
    *value = utf8 ? BoundedLines(utf8) : std::u16string();
    g_free(utf8);
    g_object_unref(text);
    return true;
  }
  AtspiValue* v = atspi_accessible_get_value_iface(a);
  if (!v) return false;
  gchar* t = atspi_value_get_text(v, nullptr);
  if (t && *t) {
    *value = Wide(t);
  } else {
    g_free(t);
    *value = NumberText(atspi_value_get_current_value(v, nullptr));
  }
  g_object_unref(v);
  return true;
}

RECT ExtentsOf(AtspiAccessible* a) {
  RECT r{};
  AtspiComponent* c = atspi_accessible_get_component_iface(a);
  if (!c) return r;
  if (AtspiRect* e = atspi_component_get_extents(c, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
    r = BoundedRect(e->x, e->y, e->width, e->height);
    g_free(e);
  }
  g_object_unref(c);
  return r;
}

AtspiObject::AtspiObject(HWND hwnd, AtspiAccessible* object, AtspiBridge* bridge, bool top)
    : AccessibleBase(hwnd),
      object_(static_cast<AtspiAccessible*>(g_object_ref(object))),
      bridge_(bridge),
      top_(top),
      rows_(!top && IsRowTable(object)) {}

AtspiObject::~AtspiObject() { g_object_unref(object_); }

bool AtspiObject::Items() { return rows_ || HoldsItems(OwnRole()); }

bool AtspiObject::IsRow(LONG child) const { return rows_ && child > 0 && child < AtspiBridge::kFirstEventChild; }

bool AtspiObject::TreeRows() { return rows_ && IsTreeRole(OwnRole()); }

bool AtspiObject::CheckRow(LONG child) { return IsRow(child) && !TreeRows() && RowChecks(object_, child - 1); }

LONG AtspiObject::ChildCount() {
  if (rows_) return RowCount(object_);
  if (Items()) return std::max<gint>(0, atspi_accessible_get_child_count(object_, nullptr));
  return bridge_->Children().Count(object_);
}

AtspiAccessible* AtspiObject::Resolve(LONG child) {
  if (child == CHILDID_SELF) return static_cast<AtspiAccessible*>(g_object_ref(object_));
  // Objects named in events: any of a top-level's, and a table's cells, read in the table's window.
  if (child >= AtspiBridge::kFirstEventChild) return top_ || rows_ ? bridge_->EventObject(child) : nullptr;
  if (child < 1 || rows_ || !Items()) return nullptr;
  return atspi_accessible_get_child_at_index(object_, child - 1, nullptr);
}

AtspiRole AtspiObject::OwnRole() {
  if (!roleKnown_) {  // asked once: every key asks the focused object for it
    role_ = RoleOf(object_);
    roleKnown_ = true;
  }
  return role_;
}

LONG AtspiObject::Role() {
  const AtspiRole role = OwnRole();
  if (top_) {
    // A menu that is a top-level itself (Qt's) is its window's object, as a menu's window is on the desktop.
    if (role == ATSPI_ROLE_POPUP_MENU || role == ATSPI_ROLE_MENU) return ROLE_SYSTEM_MENUPOPUP;
    return IsDialogRole(role) ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT;
  }
  if (!readRoleKnown_) {  // asked once, as the role is
    readRole_ = ReadRoleOf(object_, role);
    readRoleKnown_ = true;
  }
  return readRole_;
}

HRESULT AtspiObject::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  IAccessible* acc = nullptr;
  HRESULT hr = S_FALSE;
  if (top_) {
    hr = ObjectOfWindow(hwnd_, OBJID_WINDOW, &acc);
  } else if (AtspiAccessible* up = atspi_accessible_get_parent(object_, nullptr)) {
    acc = bridge_->ObjectFor(hwnd_, up);
    hr = acc ? S_OK : S_FALSE;
    g_object_unref(up);
  }
  *parent = acc;
  return hr;
}

HRESULT AtspiObject::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = ChildCount();
  return S_OK;
}

HRESULT AtspiObject::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id < 1) return E_INVALIDARG;
  if (id < AtspiBridge::kFirstEventChild && Items()) return id <= ChildCount() ? S_FALSE : E_INVALIDARG;  // simple
  AtspiAccessible* kid = nullptr;
  if (id >= AtspiBridge::kFirstEventChild) {
    kid = top_ ? bridge_->EventObject(id) : nullptr;
  } else {
    kid = bridge_->Children().At(object_, id - 1);
  }
  if (!kid) return E_INVALIDARG;
  *out = bridge_->ObjectFor(hwnd_, kid);
  g_object_unref(kid);
  return *out ? S_OK : E_FAIL;
}

HRESULT AtspiObject::get_accName(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  if (IsRow(id)) {
    std::u16string name = RowName(object_, id - 1);
    if (TreeRows() || CheckRow(id)) name += RowDescription(object_, id - 1);  // a check box has no description
    return ReturnText(name, out);
  }
  AtspiAccessible* a = Resolve(id);
  if (!a) return E_INVALIDARG;
  const std::u16string name = top_ && id == CHILDID_SELF ? WindowText(hwnd_) : ReadNameOf(a);
  g_object_unref(a);
  return ReturnText(name, out);
}

HRESULT AtspiObject::get_accValue(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  if (IsRow(id)) {
    if (!TreeRows()) return S_FALSE;
    return ReturnText(win::Utf8ToWide(std::to_string(RowLevel(object_, id - 1))), out);
  }
  AtspiAccessible* a = Resolve(id);
  if (!a) return E_INVALIDARG;
  // The focused text as its edit window shows it, kept by the bridge.
  if (const std::u16string* kept = bridge_->FieldText(a)) {
    g_object_unref(a);
    return ReturnText(*kept, out);
  }
  std::u16string value;
  const bool has = ValueOf(a, &value);
  g_object_unref(a);
  return has ? ReturnText(value, out) : S_FALSE;
}

HRESULT AtspiObject::get_accDescription(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  std::u16string text;
  if (IsRow(id)) {
    if (!TreeRows() && !CheckRow(id)) text = RowDescription(object_, id - 1);
  } else {
    AtspiAccessible* a = Resolve(id);
    if (!a) return E_INVALIDARG;
    text = Wide(atspi_accessible_get_description(a, nullptr));
    g_object_unref(a);
  }
  return text.empty() ? S_FALSE : ReturnText(text, out);
}

HRESULT AtspiObject::get_accKeyboardShortcut(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  if (IsRow(id)) return S_FALSE;
  AtspiAccessible* a = Resolve(id);
  if (!a) return E_INVALIDARG;
  std::u16string text;
  const AtspiRole role = RoleOf(a);
  if (role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_CHECK_MENU_ITEM || role == ATSPI_ROLE_RADIO_MENU_ITEM) {
    if (AtspiAction* action = atspi_accessible_get_action_iface(a)) {
      if (atspi_action_get_n_actions(action, nullptr) > 0) {
        gchar* bindings = atspi_action_get_key_binding(action, 0, nullptr);
        if (bindings) text = ShortcutText(bindings);
        g_free(bindings);
      }
      g_object_unref(action);
    }
  }
  g_object_unref(a);
  return text.empty() ? S_FALSE : ReturnText(text, out);
}

HRESULT AtspiObject::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  if (id == CHILDID_SELF) return AccessibleBase::get_accRole(child, out);
  out->vt = VT_I4;
  if (IsRow(id)) {
    out->lVal = TreeRows() ? ROLE_SYSTEM_OUTLINEITEM : CheckRow(id) ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_LISTITEM;
    return S_OK;
  }
  AtspiAccessible* a = Resolve(id);
  if (!a) return E_INVALIDARG;
  const AtspiRole role = RoleOf(a);
  // An item of a list that the user checks and unchecks (Qt's check items) is read as the check box it is.
  const bool checks =
      role == ATSPI_ROLE_LIST_ITEM && (bridge_->ChecksItems(object_) || HasState(a, ATSPI_STATE_CHECKED));
  out->lVal = checks ? ROLE_SYSTEM_CHECKBUTTON : ReadRoleOf(a, role);
  g_object_unref(a);
  return S_OK;
}

HRESULT AtspiObject::get_accState(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  out->vt = VT_I4;
  if (IsRow(id)) {
    out->lVal = RowState(object_, id - 1) | (StateOf(object_) & STATE_SYSTEM_MULTISELECTABLE);
    if (bridge_->FocusedRow(object_) == id - 1) out->lVal |= STATE_SYSTEM_FOCUSED;
    return S_OK;
  }
  AtspiAccessible* a = Resolve(id);
  if (!a) return E_INVALIDARG;
  out->lVal = id == CHILDID_SELF ? bridge_->StateOf(a, OwnRole()) : StateOf(a);
  // The object the mirror holds the focus for has it, though the toolkit gave it to a part of it (a combo box's
  // button).
  if (bridge_->HoldsFocus(a)) out->lVal |= STATE_SYSTEM_FOCUSED;
  g_object_unref(a);
  return S_OK;
}

HRESULT AtspiObject::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (rows_) {
    const int row = bridge_->FocusedRow(object_);
    if (row >= 0) {
      out->vt = VT_I4;
      out->lVal = row + 1;
      return S_OK;
    }
  }
  if (bridge_->StateOf(object_, OwnRole()) & STATE_SYSTEM_FOCUSED) {
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    return S_OK;
  }
  if (!top_) return S_FALSE;
  if (IAccessible* focus = bridge_->FocusObject(hwnd_)) {
    out->vt = VT_DISPATCH;
    out->pdispVal = focus;
    return S_OK;
  }
  return S_FALSE;
}

HRESULT AtspiObject::get_accSelection(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!rows_) return AccessibleBase::get_accSelection(out);
  const int row = FirstSelectedRow(object_);
  if (row < 0) return S_FALSE;
  out->vt = VT_I4;
  out->lVal = row + 1;
  return S_OK;
}

HRESULT AtspiObject::accSelect(long flags, VARIANT child) {
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  if (IsRow(id)) return SelectRow(flags, id - 1);
  AtspiAccessible* a = Resolve(id);
  if (!a) return E_INVALIDARG;
  HRESULT hr = S_FALSE;
  if (flags & SELFLAG_TAKEFOCUS) {
    if (AtspiComponent* c = atspi_accessible_get_component_iface(a)) {
      if (atspi_component_grab_focus(c, nullptr)) hr = S_OK;
      g_object_unref(c);
    }
  }
  if ((flags & SELFLAG_TAKESELECTION) && id != CHILDID_SELF) {
    if (AtspiSelection* s = atspi_accessible_get_selection_iface(object_)) {
      if (atspi_selection_clear_selection(s, nullptr) && atspi_selection_select_child(s, id - 1, nullptr)) hr = S_OK;
      g_object_unref(s);
    }
  }
  g_object_unref(a);
  return hr;
}

HRESULT AtspiObject::SelectRow(long flags, int row) {
  HRESULT hr = S_FALSE;
  AtspiTable* table = atspi_accessible_get_table_iface(object_);
  if (!table) return hr;
  if (flags & SELFLAG_TAKESELECTION) {
    GArray* rows = atspi_table_get_selected_rows(table, nullptr);
    for (guint i = 0; rows && i < rows->len; ++i)
      atspi_table_remove_row_selection(table, g_array_index(rows, gint, i), nullptr);
    if (rows) g_array_free(rows, TRUE);
    if (atspi_table_add_row_selection(table, row, nullptr)) hr = S_OK;
  }
  if (flags & SELFLAG_TAKEFOCUS) {
    if (AtspiAccessible* cell = atspi_table_get_accessible_at(table, row, 0, nullptr)) {
      if (AtspiComponent* c = atspi_accessible_get_component_iface(cell)) {
        if (atspi_component_grab_focus(c, nullptr)) hr = S_OK;
        g_object_unref(c);
      }
      g_object_unref(cell);
    }
  }
  g_object_unref(table);
  return hr;
}

HRESULT AtspiObject::accLocation(long* x, long* y, long* w, long* h, VARIANT child) {
  if (!x || !y || !w || !h) return E_POINTER;
  *x = *y = *w = *h = 0;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  RECT r{};
  if (IsRow(id)) {
    r = RowExtents(object_, id - 1);
  } else {
    AtspiAccessible* a = Resolve(id);
    if (!a) return E_INVALIDARG;
    r = ExtentsOf(a);
    g_object_unref(a);
  }
  *x = r.left;
  *y = r.top;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
  return S_OK;
}

HRESULT AtspiObject::accNavigate(long dir, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(start, &id) || id < 0 || id >= AtspiBridge::kFirstEventChild) return E_INVALIDARG;
  if (id == CHILDID_SELF && (dir == NAVDIR_NEXT || dir == NAVDIR_PREVIOUS)) return NavigateToSibling(dir, out);
  const LONG to = NavigateAmongChildren(dir, id, ChildCount());
  if (!to) return S_FALSE;
  if (Items()) {
    out->vt = VT_I4;
    out->lVal = to;
    return S_OK;
  }
  com::ComPtr<IDispatch> kid;
  if (FAILED(get_accChild(com::ComVariant(to), kid.Out())) || !kid) return S_FALSE;
  out->vt = VT_DISPATCH;
  out->pdispVal = kid.Detach();
  return S_OK;
}

HRESULT AtspiObject::NavigateToSibling(long dir, VARIANT* out) {
  if (top_) return S_FALSE;  // a top-level's client has no siblings in its application's tree
  AtspiAccessible* parent = atspi_accessible_get_parent(object_, nullptr);
  if (!parent) return S_FALSE;
  AtspiAccessible* sibling = nullptr;
  if (HoldsItems(RoleOf(parent))) {  // an item's siblings are in its list's own order
    const gint at = atspi_accessible_get_index_in_parent(object_, nullptr);
    const gint to = at + (dir == NAVDIR_NEXT ? 1 : -1);
    if (at >= 0 && to >= 0 && to < atspi_accessible_get_child_count(parent, nullptr))
      sibling = atspi_accessible_get_child_at_index(parent, to, nullptr);
  } else {
    AtspiChildren& children = bridge_->Children();
    const int at = children.IndexOf(parent, object_);
    if (at >= 0) sibling = children.At(parent, at + (dir == NAVDIR_NEXT ? 1 : -1));
  }
  g_object_unref(parent);
  if (!sibling) return S_FALSE;
  IAccessible* acc = bridge_->ObjectFor(hwnd_, sibling);
  g_object_unref(sibling);
  if (!acc) return S_FALSE;
  out->vt = VT_DISPATCH;
  out->pdispVal = acc;
  return S_OK;
}

HRESULT AtspiObject::accDoDefaultAction(VARIANT child) {
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  if (IsRow(id)) return SelectRow(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, id - 1);
  AtspiAccessible* a = Resolve(id);
  if (!a) return E_INVALIDARG;
  HRESULT hr = DISP_E_MEMBERNOTFOUND;
  if (AtspiAction* action = atspi_accessible_get_action_iface(a)) {
    if (atspi_action_get_n_actions(action, nullptr) > 0) hr = atspi_action_do_action(action, 0, nullptr) ? S_OK : E_FAIL;
    g_object_unref(action);
  }
  g_object_unref(a);
  return hr;
}

}  // namespace zelora::msaa::atspi
