#include "BrowserMembers.h"

#include "Out.h"
#include "PageSite.h"
#include "Url.h"

namespace zelora::html {

namespace {

const VARIANT* DerefMember(const VARIANT* v) {
  while (v && v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
  return v;
}

bool MissingMember(const VARIANT* v) {
  v = DerefMember(v);
  return !v || v->vt == VT_EMPTY || v->vt == VT_NULL || v->vt == VT_ERROR;
}

// The arguments of Navigate2 as the engine takes them.
HRESULT ReadArgs(VARIANT* url, VARIANT* flags, VARIANT* target, VARIANT* postData, VARIANT* headers,
                 BrowserCore::NavigateArgs* args) {
  const VARIANT* u = DerefMember(url);
  if (!u) return E_POINTER;
  if (u->vt == (VT_BYREF | VT_BSTR))
    args->url = std::u16string(In(*u->pbstrVal));
  else if (u->vt == VT_BSTR)
    args->url = std::u16string(In(u->bstrVal));
  else
    return E_INVALIDARG;
  if (!MissingMember(flags)) {
    com::ComVariant f;
    if (FAILED(VariantChangeType(&f, DerefMember(flags), 0, VT_I4))) return E_INVALIDARG;
    args->flags = f.lVal;
  }
  if (!MissingMember(target)) {
    com::ComVariant t;
    if (FAILED(VariantChangeType(&t, DerefMember(target), 0, VT_BSTR))) return E_INVALIDARG;
    args->target = std::u16string(In(t.bstrVal));
  }
  if (!MissingMember(postData)) {
    const VARIANT* p = DerefMember(postData);
    BSTR bytes = p->vt == VT_BSTR ? p->bstrVal : p->vt == (VT_BYREF | VT_BSTR) ? *p->pbstrVal : nullptr;
    if (p->vt != VT_BSTR && p->vt != (VT_BYREF | VT_BSTR)) return E_INVALIDARG;
    args->post = true;
    if (bytes) args->body.assign(reinterpret_cast<const char*>(bytes), SysStringByteLen(bytes));
  }
  if (!MissingMember(headers)) {
    com::ComVariant h;
    if (FAILED(VariantChangeType(&h, DerefMember(headers), 0, VT_BSTR))) return E_INVALIDARG;
    std::string text = com::BstrToUtf8(h.bstrVal);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty()) args->headers.push_back(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return S_OK;
}

}  // namespace

BrowserMembers* BrowserMembers::From(IUnknown* p) { return com::ImplementationOf<BrowserMembers>(p, IID_ZeloraBrowserImpl); }

HRESULT BrowserMembers::GoBack() {
  auto core = Core();
  return core ? core->GoHistory(-1) : E_FAIL;
}

HRESULT BrowserMembers::GoForward() {
  auto core = Core();
  return core ? core->GoHistory(1) : E_FAIL;
}

HRESULT BrowserMembers::GoHome() {
  auto core = Core();
  return core ? core->GoHome() : E_FAIL;
}

HRESULT BrowserMembers::Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                 VARIANT* Headers) {
  com::ComVariant url(In(URL));
  return Navigate2(&url, Flags, TargetFrameName, PostData, Headers);
}

HRESULT BrowserMembers::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                  VARIANT* Headers) {
  auto core = Core();
  auto frame = FrameOf();
  if (!core || !frame || core->IsShutDown()) return E_FAIL;
  BrowserCore::NavigateArgs args;
  HRESULT hr = ReadArgs(URL, Flags, TargetFrameName, PostData, Headers, &args);
  if (FAILED(hr)) return hr;
  return core->Navigate(frame, std::move(args));
}

HRESULT BrowserMembers::Refresh() {
  auto core = Core();
  return core ? core->Refresh(FrameOf()) : E_FAIL;
}

HRESULT BrowserMembers::Refresh2(VARIANT*) { return Refresh(); }

HRESULT BrowserMembers::Stop() {
  auto core = Core();
  return core ? core->Stop() : E_FAIL;
}

HRESULT BrowserMembers::get_Application(IDispatch** ppDisp) {
  if (!ppDisp) return E_POINTER;
  *ppDisp = nullptr;
  auto core = Core();
  if (!core || !core->Control()) return E_FAIL;
  *ppDisp = core->Control();
  (*ppDisp)->AddRef();
  return S_OK;
}

HRESULT BrowserMembers::get_Document(IDispatch** ppDisp) {
  if (!ppDisp) return E_POINTER;
  *ppDisp = nullptr;
  auto frame = FrameOf();
  if (!frame || !frame->document) return S_OK;
  return frame->document->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppDisp));
}

HRESULT BrowserMembers::get_TopLevelContainer(VARIANT_BOOL* pBool) {
  auto core = Core();
  auto frame = FrameOf();
  return OutBool(core && frame && frame == core->Top(), pBool);
}

HRESULT BrowserMembers::get_Type(BSTR* Type) {
  auto frame = FrameOf();
  return OutBstr(frame && frame->document ? u"HTML Document" : u"", Type);
}

HRESULT BrowserMembers::GetRect(LONG value, LONG* p) { return OutLong(value, p); }

HRESULT BrowserMembers::PutRect(LONG RECT::*field, LONG value) {
  auto core = Core();
  if (!core) return E_FAIL;
  RECT r = core->rect;
  LONG width = r.right - r.left, height = r.bottom - r.top;
  if (field == &RECT::left) {
    r.left = value;
    r.right = value + width;
  } else if (field == &RECT::top) {
    r.top = value;
    r.bottom = value + height;
  } else if (field == &RECT::right) {
    r.right = r.left + value;
  } else {
    r.bottom = r.top + value;
  }
  core->MoveWindowTo(r);
  return S_OK;
}

HRESULT BrowserMembers::get_Left(LONG* pl) {
  auto core = Core();
  return GetRect(core ? core->rect.left : 0, pl);
}
HRESULT BrowserMembers::put_Left(LONG Left) { return PutRect(&RECT::left, Left); }
HRESULT BrowserMembers::get_Top(LONG* pl) {
  auto core = Core();
  return GetRect(core ? core->rect.top : 0, pl);
}
HRESULT BrowserMembers::put_Top(LONG Top) { return PutRect(&RECT::top, Top); }
HRESULT BrowserMembers::get_Width(LONG* pl) {
  auto core = Core();
  return GetRect(core ? core->rect.right - core->rect.left : 0, pl);
}
HRESULT BrowserMembers::put_Width(LONG Width) { return PutRect(&RECT::right, Width); }
HRESULT BrowserMembers::get_Height(LONG* pl) {
  auto core = Core();
  return GetRect(core ? core->rect.bottom - core->rect.top : 0, pl);
}
HRESULT BrowserMembers::put_Height(LONG Height) { return PutRect(&RECT::bottom, Height); }

HRESULT BrowserMembers::get_LocationName(BSTR* LocationName) {
  auto frame = FrameOf();
  if (!frame || !frame->document) return OutBstr(u"", LocationName);
  com::ComBstr title;
  frame->document->get_title(title.Out());
  if (title.IsEmpty()) return OutBstr(Url::WithoutUserInfo(frame->url), LocationName);  // shown as a title
  return OutBstr(title.View(), LocationName);
}

HRESULT BrowserMembers::get_LocationURL(BSTR* LocationURL) {
  auto frame = FrameOf();
  return OutBstr(frame && frame->document ? frame->url : std::u16string(), LocationURL);
}

HRESULT BrowserMembers::get_Busy(VARIANT_BOOL* pBool) {
  auto core = Core();
  return OutBool(core && core->Busy(), pBool);
}

HRESULT BrowserMembers::QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) {
  if (!pcmdf) return E_POINTER;
  *pcmdf = static_cast<OLECMDF>(0);
  if (cmdID != OLECMDID_ZOOM && cmdID != OLECMDID_GETZOOMRANGE) return OLECMDERR_E_NOTSUPPORTED;
  *pcmdf = static_cast<OLECMDF>(OLECMDF_SUPPORTED | OLECMDF_ENABLED);
  return S_OK;
}

HRESULT BrowserMembers::ExecWB(OLECMDID cmdID, OLECMDEXECOPT, VARIANT* pvaIn, VARIANT* pvaOut) {
  auto core = Core();
  if (!core) return E_FAIL;
  if (cmdID == OLECMDID_GETZOOMRANGE) {
    if (!pvaOut) return E_POINTER;
    VariantClear(pvaOut);
    pvaOut->vt = VT_I4;
    pvaOut->lVal = static_cast<LONG>(4u << 16);  // lowest 0, highest 4
    return S_OK;
  }
  if (cmdID != OLECMDID_ZOOM) return OLECMDERR_E_NOTSUPPORTED;
  if (!MissingMember(pvaIn)) {
    com::ComVariant level;
    if (FAILED(VariantChangeType(&level, DerefMember(pvaIn), 0, VT_I4)) || level.lVal < 0 || level.lVal > 4)
      return E_INVALIDARG;
    core->SetZoom(level.lVal);
  }
  if (pvaOut) {
    VariantClear(pvaOut);
    pvaOut->vt = VT_I4;
    pvaOut->lVal = core->Zoom();
  }
  return S_OK;
}

HRESULT BrowserMembers::get_ReadyState(READYSTATE* plReadyState) {
  if (!plReadyState) return E_POINTER;
  auto core = Core();
  auto frame = FrameOf();
  *plReadyState = core && frame ? core->ReadyState(*frame) : READYSTATE_UNINITIALIZED;
  return S_OK;
}

HRESULT BrowserMembers::get_Silent(VARIANT_BOOL* pbSilent) {
  auto core = Core();
  return OutBool(core && core->silent, pbSilent);
}
HRESULT BrowserMembers::put_Silent(VARIANT_BOOL bSilent) {
  if (auto core = Core()) core->silent = bSilent != VARIANT_FALSE;
  return S_OK;
}
HRESULT BrowserMembers::get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) {
  auto core = Core();
  return OutBool(core && core->registerAsBrowser, pbRegister);
}
HRESULT BrowserMembers::put_RegisterAsBrowser(VARIANT_BOOL bRegister) {
  if (auto core = Core()) core->registerAsBrowser = bRegister != VARIANT_FALSE;
  return S_OK;
}

}  // namespace zelora::html
