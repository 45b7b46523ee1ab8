// Client objects from Qt's accessibility interfaces.
#include "QtClientObject.h"

#include "com/ptr.h"
#include "msaaqt/widget.h"

namespace zelora::msaa {
namespace {

HRESULT WindowObjectOf(HWND hwnd, VARIANT* out) {
  IAccessible* acc = nullptr;
  if (FAILED(ObjectOfWindow(hwnd, OBJID_WINDOW, &acc)) || !acc) return S_FALSE;
  out->vt = VT_DISPATCH;
  out->pdispVal = acc;
  return S_OK;
}

void SetChild(VARIANT* out, LONG id) {
  out->vt = VT_I4;
  out->lVal = id;
}

}  // namespace

QAccessibleInterface* QtClientObject::Interface(LONG child) {
  if (!widget_ || !Alive()) return nullptr;
  QAccessibleInterface* self = QAccessible::queryAccessibleInterface(widget_.data());
  if (!self || !self->isValid()) return nullptr;
  if (child == CHILDID_SELF) return self;
  if (child < 1 || UsesChildWindows() || child > self->childCount()) return nullptr;
  QAccessibleInterface* kid = self->child(child - 1);
  return kid && kid->isValid() ? kid : nullptr;
}

bool QtClientObject::UsesChildWindows() { return GetWindow(hwnd_, GW_CHILD) != nullptr; }

LONG QtClientObject::Role() {
  QAccessibleInterface* self = Interface(CHILDID_SELF);
  return self ? RoleFromQt(self->role()) : ROLE_SYSTEM_CLIENT;
}

HRESULT QtClientObject::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!Alive()) return E_FAIL;
  IAccessible* acc = nullptr;
  HRESULT hr = ObjectOfWindow(hwnd_, OBJID_WINDOW, &acc);
  *parent = acc;
  return hr;
}

HRESULT QtClientObject::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!Alive()) return E_FAIL;
  if (UsesChildWindows()) {
    *count = static_cast<long>(ChildWindows(hwnd_).size());
  } else if (QAccessibleInterface* self = Interface(CHILDID_SELF)) {
    *count = self->childCount();
  }
  return S_OK;
}

HRESULT QtClientObject::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id < 1) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  if (UsesChildWindows()) {
    const auto children = ChildWindows(hwnd_);
    if (static_cast<size_t>(id) > children.size()) return E_INVALIDARG;
    IAccessible* acc = nullptr;
    HRESULT hr = ObjectOfWindow(children[static_cast<size_t>(id) - 1], OBJID_WINDOW, &acc);
    *out = acc;
    return hr;
  }
  return Interface(id) ? S_FALSE : E_INVALIDARG;  // a simple element
}

HRESULT QtClientObject::Text(VARIANT child, QAccessible::Text which, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  QAccessibleInterface* acc = Interface(id);
  if (!acc) return Alive() ? E_INVALIDARG : E_FAIL;
  if (which == QAccessible::Value && acc->state().passwordEdit) return S_FALSE;  // never leaves the field
  const QString text = acc->text(which);
  if (text.isEmpty() && which != QAccessible::Name) return S_FALSE;
  return ReturnText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<size_t>(text.size())),
                    out);
}

HRESULT QtClientObject::get_accName(VARIANT child, BSTR* out) { return Text(child, QAccessible::Name, out); }
HRESULT QtClientObject::get_accValue(VARIANT child, BSTR* out) { return Text(child, QAccessible::Value, out); }
HRESULT QtClientObject::get_accDescription(VARIANT child, BSTR* out) {
  return Text(child, QAccessible::Description, out);
}
HRESULT QtClientObject::get_accHelp(VARIANT child, BSTR* out) { return Text(child, QAccessible::Help, out); }
HRESULT QtClientObject::get_accKeyboardShortcut(VARIANT child, BSTR* out) {
  return Text(child, QAccessible::Accelerator, out);
}

HRESULT QtClientObject::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  QAccessibleInterface* acc = Interface(id);
  if (!acc) return Alive() ? E_INVALIDARG : E_FAIL;
  SetChild(out, RoleFromQt(acc->role()));
  return S_OK;
}

HRESULT QtClientObject::get_accState(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  QAccessibleInterface* acc = Interface(id);
  if (!acc) return Alive() ? E_INVALIDARG : E_FAIL;
  LONG state = StateFromQt(acc->state());
  if (id == CHILDID_SELF) {
    // The window decides visibility, availability and focus: Qt's view of them lags behind the layer's.
    state &= ~(STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSED);
    state |= WindowStateBits(hwnd_, true);
  } else {
    state &= ~STATE_SYSTEM_OFFSCREEN;  // nothing is on a screen under the offscreen platform
  }
  SetChild(out, state);
  return S_OK;
}

HRESULT QtClientObject::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Alive()) return E_FAIL;
  if (UsesChildWindows()) {
    HWND focus = GetFocus();
    if (focus == hwnd_) return SetChild(out, CHILDID_SELF), S_OK;
    if (!focus || !IsChild(hwnd_, focus)) return S_FALSE;
    while (focus && GetAncestor(focus, GA_PARENT) != hwnd_) focus = GetAncestor(focus, GA_PARENT);
    return focus ? WindowObjectOf(focus, out) : S_FALSE;
  }
  if (GetFocus() != hwnd_) return S_FALSE;
  QAccessibleInterface* self = Interface(CHILDID_SELF);
  if (QAccessibleInterface* f = self ? self->focusChild() : nullptr) {
    const int index = self->indexOfChild(f);
    if (index >= 0) return SetChild(out, index + 1), S_OK;
  }
  SetChild(out, CHILDID_SELF);
  return S_OK;
}

HRESULT QtClientObject::get_accSelection(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  QAccessibleInterface* self = Interface(CHILDID_SELF);
  if (!self || UsesChildWindows()) return Alive() ? S_FALSE : E_FAIL;
  for (int i = 0; i < self->childCount(); ++i) {
    QAccessibleInterface* kid = self->child(i);
    if (kid && kid->state().selected) return SetChild(out, i + 1), S_OK;
  }
  return S_FALSE;
}

HRESULT QtClientObject::get_accDefaultAction(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  QAccessibleInterface* acc = Interface(id);
  if (!acc) return Alive() ? E_INVALIDARG : E_FAIL;
  QAccessibleActionInterface* actions = acc->actionInterface();
  if (!actions || actions->actionNames().isEmpty()) return S_FALSE;
  const QString name = actions->localizedActionName(actions->actionNames().first());
  return ReturnText(std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()),
                                        static_cast<size_t>(name.size())),
                    out);
}

HRESULT QtClientObject::accDoDefaultAction(VARIANT child) {
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  QAccessibleInterface* acc = Interface(id);
  if (!acc) return Alive() ? E_INVALIDARG : E_FAIL;
  QAccessibleActionInterface* actions = acc->actionInterface();
  if (!actions || actions->actionNames().isEmpty()) return DISP_E_MEMBERNOTFOUND;
  actions->doAction(actions->actionNames().first());
  return S_OK;
}

HRESULT QtClientObject::accLocation(long* x, long* y, long* w, long* h, VARIANT child) {
  if (!x || !y || !w || !h) return E_POINTER;
  *x = *y = *w = *h = 0;
  LONG id;
  if (!ReadChild(child, &id)) return E_INVALIDARG;
  QAccessibleInterface* acc = Interface(id);
  if (!acc) return Alive() ? E_INVALIDARG : E_FAIL;
  const RECT client = ClientScreenRectOf(hwnd_);
  RECT r = client;
  if (id != CHILDID_SELF && widget_) {
    // Qt's rectangles are in its own global coordinates: place them by their offset in the widget.
    const QRect kid = acc->rect();
    const QPoint origin = widget_->mapToGlobal(QPoint(0, 0));
    r = RECT{client.left + kid.left() - origin.x(), client.top + kid.top() - origin.y(), 0, 0};
    r.right = r.left + kid.width();
    r.bottom = r.top + kid.height();
  }
  *x = r.left;
  *y = r.top;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
  return S_OK;
}

HRESULT QtClientObject::accNavigate(long dir, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(start, &id) || id < 0) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  long count = 0;
  get_accChildCount(&count);
  const LONG to = NavigateAmongChildren(dir, id, static_cast<LONG>(count));
  if (!to) return S_FALSE;
  if (UsesChildWindows()) return WindowObjectOf(ChildWindows(hwnd_)[static_cast<size_t>(to) - 1], out);
  SetChild(out, to);
  return S_OK;
}

HRESULT QtClientObject::accHitTest(long x, long y, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Alive()) return E_FAIL;
  const POINT pt{static_cast<LONG>(x), static_cast<LONG>(y)};
  if (!Contains(ClientScreenRectOf(hwnd_), pt)) return S_FALSE;
  long count = 0;
  get_accChildCount(&count);
  for (LONG i = 1; i <= count; ++i) {
    long l, t, w, h;
    if (UsesChildWindows()) {
      HWND c = ChildWindows(hwnd_)[static_cast<size_t>(i) - 1];
      if (IsWindowVisible(c) && Contains(ScreenRectOf(c), pt)) return WindowObjectOf(c, out);
      continue;
    }
    if (SUCCEEDED(accLocation(&l, &t, &w, &h, com::ComVariant(i))) && Contains(RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(l + w), static_cast<LONG>(t + h)}, pt)) {
      SetChild(out, i);
      return S_OK;
    }
  }
  SetChild(out, CHILDID_SELF);
  return S_OK;
}

}  // namespace zelora::msaa
