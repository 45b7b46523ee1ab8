// The client objects of the standard controls, known by their window class and read with the controls' own
// messages (so they answer the same for any window of the class, whoever built it):
// - "Edit", "RichEdit20A/W": text (42), value the text; a password field is protected and gives no value.
// - "Button": push button (43), check box (44), radio button (45) or group box (20) by its style; checked,
//   mixed, pressed and default states; the default action clicks it.
// - "Static": static text (41).
// - "ListBox", "ComboLBox", "SysListView32": list (33) whose items are simple elements (list item 34, child id
//   = index + 1) with their text, selected and focused states (a list view's check boxes give "checked");
//   accSelect selects an item. A "ComboLBox" that is no child window (a drop-down list) is floating and named
//   as its combo box.
// - "ComboBox": combo box (46), value the current text, expanded or collapsed.
// - "msctls_trackbar32": slider (51), value the position; its parts are push buttons (43): the page before
//   the thumb, the thumb ("Position", value the position) and the page after it (invisible when empty).
// - "msctls_updown32": spin button (52), value the position, named as its buddy; its arrows are push buttons.
// - "SysTabControl32": page tab list (60) of page tabs (37) named by their texts, the current one selected;
//   selecting a tab or its default action ("Switch") changes to it as the user would.
// - "SysTreeView32": outline (35) of outline items (36), see TreeViewObject.cpp.
// Edits, lists, combo boxes, track bars, tab controls and trees are named by the static label placed before
// them; buttons and labels by their own text without the '&' of the mnemonic.
#pragma once

#include <functional>
#include <memory>

#include "ClientObject.h"
#include "com/ptr.h"

namespace zelora::msaa {

// The control object of hwnd's class, or null when the class is none of the standard controls.
com::ComPtr<IAccessible> MakeControlObject(HWND hwnd);
// The object of a tree view window.
com::ComPtr<IAccessible> MakeTreeViewObject(HWND hwnd);
// *out = the child id `id` (VT_I4).
void SetChild(VARIANT* out, LONG id);
// A hit test of an object whose items are not told apart by place: the object itself when (x, y) is inside
// `where` (asked only when the object is alive), else nothing.
HRESULT HitTestWhole(bool alive, const std::function<RECT()>& where, long x, long y, VARIANT* out);
// The window's text as its title bar gives it: nothing for a password field.
std::u16string TitleText(HWND hwnd);
// The name a window's objects give: a standard control's name as above, else the window text.
std::u16string WindowObjectName(HWND hwnd);
// Whether the window is a combo box's drop-down list ("ComboLBox" and no child window).
bool IsFloatingList(HWND hwnd);
// Whether the window's class is `lower` (given in lower case), in any case.
bool ClassIs(HWND hwnd, std::u16string_view lower);

}  // namespace zelora::msaa
