// Building accessible objects for windows (the class library's controls, the Qt widget source): the common
// ground of the layer's objects. IDispatch is refused, every IAccessible operation answers "not supported"
// until a subclass says otherwise, and a destroyed window's objects fail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/bstr.h"
#include "com/object.h"
#include "msaa/accessible.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::msaa {

// Objects of this layer that know the window they belong to (WindowFromAccessibleObject).
DEFINE_GUID(IID_IWindowSource, 0x5a454c01, 0x6d73, 0x6161, 0x80, 0x01, 0x57, 0x69, 0x6e, 0x64, 0x6f, 0x77);
struct IWindowSource : public IUnknown {
  virtual HWND SourceWindow() = 0;
};
ZELORA_INTERFACE_ID(IWindowSource, IUnknown, IID_IWindowSource);

// The child id a VARIANT names: VT_I4 (or VT_EMPTY for the object itself). False for anything else.
bool ReadChild(const VARIANT& v, LONG* child);
// A BSTR copy of the text into *out (S_OK), or E_OUTOFMEMORY.
HRESULT ReturnText(std::u16string_view text, BSTR* out);
// A VARIANT holding the object (VT_DISPATCH with a reference) or, for null, VT_EMPTY.
void ReturnObject(IAccessible* acc, VARIANT* out);

class AccessibleBase : public com::Implements<IAccessible, IWindowSource> {
 public:
  HWND SourceWindow() override { return hwnd_; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 protected:
  explicit AccessibleBase(HWND hwnd) : hwnd_(hwnd) {}
  // The texts, role and state of the object itself (child 0); a subclass with simple elements overrides the
  // VARIANT forms.
  virtual std::u16string Name() { return {}; }
  virtual bool HasName() { return false; }
  virtual LONG Role() = 0;
  virtual LONG State() { return 0; }
  virtual RECT Location() { return RECT{}; }
  // Whether the window still exists (a destroyed window's objects answer E_FAIL / RPC-disconnected).
  bool Alive() const;

  HWND hwnd_;
};

// The layer's default object of a window part (OBJID_WINDOW, OBJID_CLIENT, OBJID_TITLEBAR ...): one object
// per part while the window lives.
HRESULT MakeStandardObject(HWND hwnd, LONG idObject, IAccessible** out);
// A window part's object as AccessibleObjectFromWindow gives it: the window's own answer to WM_GETOBJECT,
// else the default one. Objects that lead to other windows' parts go through this.
inline HRESULT ObjectOfWindow(HWND hwnd, LONG idObject, IAccessible** out) {
  return AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(idObject), IID_IAccessible, reinterpret_cast<void**>(out));
}
// The state bits every window's objects share: invisible, unavailable, focusable, focused.
LONG WindowStateBits(HWND hwnd, bool focusable);
std::u16string WindowText(HWND hwnd);
std::u16string ClassNameOf(HWND hwnd);
RECT ScreenRectOf(HWND hwnd);
RECT ClientScreenRectOf(HWND hwnd);
inline bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
// The 1-based child a navigation among `count` children reaches from `from` (CHILDID_SELF: first and last
// child; a child: next and previous); 0 when it leads nowhere.
inline LONG NavigateAmongChildren(long dir, LONG from, LONG count) {
  LONG to = 0;
  if (from == CHILDID_SELF) {
    if (dir == NAVDIR_FIRSTCHILD) to = 1;
    if (dir == NAVDIR_LASTCHILD) to = count;
  } else if (dir == NAVDIR_NEXT) {
    to = from + 1;
  } else if (dir == NAVDIR_PREVIOUS) {
    to = from - 1;
  }
  return to >= 1 && to <= count ? to : 0;
}
// The child windows of `hwnd`, top of the z-order first.
std::vector<HWND> ChildWindows(HWND hwnd);

}  // namespace zelora::msaa

ZELORA_API_END
