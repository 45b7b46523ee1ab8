// Encoding of requests, properties and results between a proxy and the owner of the object.
#include "RemoteProtocol.h"

#include "msaa/objectbase.h"
#include "com/ptr.h"

namespace zelora::msaa {
namespace {

constexpr uint32_t kMaxText = 1u << 20;  // characters of one text

void PutText(Writer& w, const RemoteText& t) {
  w.I32(t.hr);
  w.U8(t.present ? 1 : 0);
  w.Text(t.text);
}

RemoteText GetText(Reader& r) {
  RemoteText t;
  t.hr = r.I32();
  t.present = r.U8() != 0;
  t.text = r.Text();
  return t;
}

using TextCall = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);

RemoteText ReadText(IAccessible* acc, TextCall call, const VARIANT& child) {
  RemoteText t;
  BSTR s = nullptr;
  t.hr = (acc->*call)(child, &s);
  if (s) {
    t.present = true;
    t.text.assign(com::BstrView(s));
    if (t.text.size() > kMaxText) t.text.resize(kMaxText);
    SysFreeString(s);
  }
  return t;
}

}  // namespace

void Writer::Props(const RemoteProps& p) {
  for (const RemoteText* t : {&p.name, &p.value, &p.description, &p.shortcut, &p.defaultAction, &p.help}) {
    PutText(*this, *t);
  }
  I32(p.roleHr);
  U8(p.roleIsText ? 1 : 0);
  I32(p.role);
  Text(p.roleText);
  I32(p.stateHr);
  I32(p.state);
  I32(p.locationHr);
  I32(p.x);
  I32(p.y);
  I32(p.width);
  I32(p.height);
  I32(p.childCountHr);
  I32(p.childCount);
  U32(p.hwnd);
}

void Writer::Result(const RemoteResult& r) {
  U8(r.kind);
  I32(r.hr);
  I32(r.childId);
  U32(r.objectId);
  if (r.kind != RemoteResult::kNone) Props(r.props);
}

std::u16string Reader::Text() {
  const uint32_t n = U32();
  if (!ok || n > kMaxText || static_cast<size_t>(end_ - p_) < n * sizeof(char16_t)) {
    ok = false;
    return {};
  }
  std::u16string s(n, u'\0');
  Raw(s.data(), n * sizeof(char16_t));
  return s;
}

RemoteProps Reader::Props() {
  RemoteProps p;
  for (RemoteText* t : {&p.name, &p.value, &p.description, &p.shortcut, &p.defaultAction, &p.help}) {
    *t = GetText(*this);
  }
  p.roleHr = I32();
  p.roleIsText = U8() != 0;
  p.role = I32();
  p.roleText = Text();
  p.stateHr = I32();
  p.state = I32();
  p.locationHr = I32();
  p.x = I32();
  p.y = I32();
  p.width = I32();
  p.height = I32();
  p.childCountHr = I32();
  p.childCount = I32();
  p.hwnd = U32();
  return p;
}

RemoteResult Reader::Result() {
  RemoteResult r;
  const uint8_t kind = U8();
  r.kind = kind <= RemoteResult::kObject ? static_cast<RemoteResult::Kind>(kind) : RemoteResult::kNone;
  r.hr = I32();
  r.childId = I32();
  r.objectId = U32();
  if (r.kind != RemoteResult::kNone) r.props = Props();
  return r;
}

RemoteProps CollectProps(IAccessible* acc, LONG child) {
  RemoteProps p;
  com::ComVariant id(static_cast<LONG>(child));
  com::ComVariant state;
  p.stateHr = acc->get_accState(id, &state);
  if (SUCCEEDED(p.stateHr) && state.vt == VT_I4) p.state = state.lVal;
  p.name = ReadText(acc, &IAccessible::get_accName, id);
  if (p.state & STATE_SYSTEM_PROTECTED) {
    p.value.hr = S_FALSE;  // a password's text never leaves its process
  } else {
    p.value = ReadText(acc, &IAccessible::get_accValue, id);
  }
  p.description = ReadText(acc, &IAccessible::get_accDescription, id);
  p.shortcut = ReadText(acc, &IAccessible::get_accKeyboardShortcut, id);
  p.defaultAction = ReadText(acc, &IAccessible::get_accDefaultAction, id);
  p.help = ReadText(acc, &IAccessible::get_accHelp, id);
  com::ComVariant role;
  p.roleHr = acc->get_accRole(id, &role);
  if (SUCCEEDED(p.roleHr)) {
    if (role.vt == VT_I4) {
      p.role = role.lVal;
    } else if (role.vt == VT_BSTR) {
      p.roleIsText = true;
      p.roleText.assign(com::BstrView(role.bstrVal));
    } else {
      p.roleHr = E_FAIL;
    }
  }
  long x = 0, y = 0, w = 0, h = 0;
  p.locationHr = acc->accLocation(&x, &y, &w, &h, id);
  p.x = static_cast<int32_t>(x);
  p.y = static_cast<int32_t>(y);
  p.width = static_cast<int32_t>(w);
  p.height = static_cast<int32_t>(h);
  if (child == CHILDID_SELF) {
    long n = 0;
    p.childCountHr = acc->get_accChildCount(&n);
    p.childCount = static_cast<int32_t>(n);
    HWND hwnd = nullptr;
    if (SUCCEEDED(WindowFromAccessibleObject(acc, &hwnd))) {
      p.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
    }
  } else {
    p.childCountHr = S_OK;
  }
  return p;
}

}  // namespace zelora::msaa
