// One accessibility object of another application as a value: its interface, child id and window. Every event,
// walker and reader of the hook library looks at the screen through this class: how an object is had from a
// window, a point or an interface, which answers count as text, how a role given as a string maps to a number,
// what counts as shown, as a control and as the same object, and where an object lies when it cannot say.
#pragma once

#include "com/ptr.h"
#include "msaa/accessible.h"
#include "win/types.h"
#include "WideString.h"

// Roles this system gives to objects that name their role as a string.
constexpr long kRolePage = 81;
constexpr long kRoleSignature = 82;

class CAccessible {
 public:
  CAccessible() = default;
  CAccessible(const CAccessible& other) = default;
  CAccessible& operator=(const CAccessible& other) = default;
  explicit CAccessible(IAccessible* acc);
  CAccessible(IAccessible* acc, LONG child);
  // The window's window object, else its client object; empty when it has neither.
  explicit CAccessible(HWND hwnd);
  // The window's object of that id (OBJID_WINDOW, OBJID_CLIENT ...); raises CTovException when there is none.
  CAccessible(HWND hwnd, LONG objectId);
  // The object at a screen point; empty when there is none.
  explicit CAccessible(POINT screen);
  virtual ~CAccessible();

  bool IsEmpty() const { return !acc_; }
  bool IsValid() const { return static_cast<bool>(acc_); }
  IAccessible* GetIAccessible() const { return acc_.Get(); }
  HWND GetHwnd() const { return hwnd_; }
  LONG GetChildId() const { return child_; }

  CWideString GetName() const;
  // Empty for a protected (password) object, whatever it answers.
  CWideString GetValue() const;
  // The number of characters of the value (a surrogate pair counts once), answered also for a protected object:
  // its length is what its stars show on screen; the text itself is wiped before this returns.
  int GetValueLength() const;
  CWideString GetDescription() const;
  CWideString GetKeyboardShortcut() const;
  bool HasValue() const;
  // GetValue and HasValue in one call of the object (its value may be a whole document): the value, and
  // whether the object has one.
  bool ReadValue(CWideString* value) const;
  long GetRole() const;
  CWideString GetRoleText() const;
  long GetState() const;
  long GetChildCount() const;
  CAccessible GetParent() const;
  CAccessible GetSelection() const;
  CWideString GetSpokenName() const;
  CWideString GetSpokenValue() const;
  RECT GetLocation() const;
  CWideString GetClassName() const;
  CWideString GetParentWindowClassName() const;
  HWND GetRootWindow() const;
  CWideString GetRootWindowClassName() const;
  int GetWindowType() const;

  bool IsLink() const;
  bool IsControlRole() const;
  bool IsShown() const;
  bool IsComboBoxPart() const;
  bool IsFocused() const;
  bool IsSameObject(const CAccessible& other) const;
  bool IsInside(const CAccessible& other) const;
  bool IsBefore(const CAccessible& other) const;

  bool Select(long flags) const;
  void DoDefaultAction() const;
  void MoveMouseTo(int dx, int dy) const;
  void FocusWindow() const;

 private:
  void Init();
  // The interface, or the COM-support error E_POINTER for an empty object.
  IAccessible* Checked() const;
  CWideString TextOf(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const;

  zelora::com::ComPtr<IAccessible> acc_;
  LONG child_ = CHILDID_SELF;
  HWND hwnd_ = nullptr;
};

// The window text (empty when nothing is read).
CWideString GetWindowTextString(HWND hwnd);
// The class name, at most 255 characters; empty for window 0 or a failed call.
CWideString GetWindowClassName(HWND hwnd);
// The localized text of a role.
CWideString GetRoleTextOf(long role);
// The window type number of a window registered under the class `name`.
int GetWindowType(HWND hwnd, const CWideString& name);
