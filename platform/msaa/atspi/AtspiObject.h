// An AT-SPI object of the mirrored application as an IAccessible, held by the bridge's window for its
// top-level. Simple elements (items of lists and trees, rows of tables) are child ids of their container; other
// children are full objects, in reading order (AtspiChildren.h); objects the bridge has named in an event are
// reachable from the top-level's object by their event child id. An object is named by its label when it has one.
#pragma once

#include <atspi/atspi.h>

#include <string>

#include "msaa/objectbase.h"

namespace zelora::msaa::atspi {

class AtspiBridge;

class AtspiObject : public AccessibleBase {
 public:
  // `object` gets a reference of its own; `top` says it stands for a mirrored top-level window's client.
  AtspiObject(HWND hwnd, AtspiAccessible* object, AtspiBridge* bridge, bool top);
  ~AtspiObject() override;

  AtspiAccessible* Object() const { return object_; }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override;
  // A menu item's shortcut (ShortcutText.h); other objects have none.
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;

 protected:
  LONG Role() override;

 private:
  AtspiRole OwnRole();
  // The AT-SPI object a child id names (a new reference), or null (a table's rows are no objects).
  AtspiAccessible* Resolve(LONG child);
  // Whether the children are simple elements: a list's or a tree's items, a table's rows (AtspiRows.h).
  bool Items();
  bool IsRow(LONG child) const;
  // Whether the rows are a tree's items (a tree table), read as tree items are: their name holds their columns,
  // as the reading of a tree item says no description.
  bool TreeRows();
  // Whether the child is a row of a list (not a tree) that the user checks (RowChecks), read as a check box, whose
  // name holds its columns as well.
  bool CheckRow(LONG child);
  LONG ChildCount();
  HRESULT SelectRow(long flags, int row);
  // The next or previous object of the same parent, as a full object.
  HRESULT NavigateToSibling(long dir, VARIANT* out);

  AtspiAccessible* object_;
  AtspiBridge* bridge_;
  bool top_;
  AtspiRole role_ = ATSPI_ROLE_INVALID;
  bool roleKnown_ = false;
  LONG readRole_ = 0;
  bool readRoleKnown_ = false;
  bool rows_;  // a table, whose children are its rows
};

// Whether a GTK panel or filler named `name` only lays its children out, its name being none the window shows
// (GTK names some after their place in the window: "Location Layer"): it is read without a name, so that no
// control is read with it as its group's. A frame, which shows its name in a label of its own, keeps it.
bool IsLayoutContainer(AtspiAccessible* a, AtspiRole role, const std::u16string& name);
// The platform's role an object is read as (RoleFromAtspi, but for controls the toolkit gives no role).
LONG ReadRoleOf(AtspiAccessible* a, AtspiRole role);
// Texts and properties of an AT-SPI object, read afresh.
std::u16string NameOf(AtspiAccessible* a);
// The names of the objects that label it (its labelled-by relation), joined by blanks; empty for none.
std::u16string LabelOf(AtspiAccessible* a);
// Appends a word to a text of words apart by blanks.
void AppendWord(std::u16string* text, const std::u16string& word);
// The field of a combo box one types into (a new reference), or null.
AtspiAccessible* ComboFieldOf(AtspiAccessible* combo);
// A combo box's current item: the text of its field, or its chosen item's name, or else its own name (a toolkit
// names a combo box that has no name of its own by its current item).
std::u16string ComboTextOf(AtspiAccessible* a);
// The name an object is read by: its label's, else its own; a combo box's own name only when it is not its
// current item, which is its value; a list's item that has no name (a row of GTK's list box, which shows
// labels of its own), the texts of the labels it shows; a list, tree or table that has no name, the labels beside
// it that say they label it (Qt gives its item views no labelled-by relation), else the label above it.
std::u16string ReadNameOf(AtspiAccessible* a);
// Whether an object is a text that is neither typed into nor reached by the keys (the detailed text a message box
// shows on asking): read as the static text it is, named by its text.
bool IsStaticText(AtspiAccessible* a, AtspiRole role);
AtspiRole RoleOf(AtspiAccessible* a);
LONG StateOf(AtspiAccessible* a);
LONG StateOf(AtspiAccessible* a, AtspiRole role);
bool HasState(AtspiAccessible* a, AtspiStateType state);
// Whether a menu has an item chosen (GTK chooses the first item of a menu it opens by keys).
bool HasChosenItem(AtspiAccessible* menu);
// The value: a text role's text (never a password's), a Value interface's text or number; false for none.
bool ValueOf(AtspiAccessible* a, std::u16string* value);
RECT ExtentsOf(AtspiAccessible* a);

}  // namespace zelora::msaa::atspi
