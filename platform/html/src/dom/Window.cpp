#include "Window.h"

#include "Document.h"
#include "Out.h"

namespace zelora::html {

Window* Window::From(IUnknown* p) { return com::ImplementationOf<Window>(p, IID_ZeloraWindowImpl); }

HRESULT Window::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLFramesCollection2 || iid == IID_IHTMLWindow2)
    *ppv = static_cast<IHTMLWindow2*>(this);
  else if (iid == IID_ZeloraWindowImpl)
    *ppv = this;
  else if (PageHost* h = document_->host())
    return h->QueryPageObject(static_cast<IHTMLWindow2*>(this), iid, ppv);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG Window::AddRef() { return document_->AddRef(); }
ULONG Window::Release() { return document_->Release(); }

HRESULT Window::item(VARIANT* pvarIndex, VARIANT* pvarResult) {
  if (!pvarIndex || !pvarResult) return E_POINTER;
  VariantInit(pvarResult);
  std::vector<Document*> frames = document_->FrameDocuments();
  const VARIANT* v = pvarIndex;
  if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  Window* found = nullptr;
  if (v->vt == VT_BSTR) {
    std::u16string_view name = In(v->bstrVal);
    for (Document* d : frames)
      if (d->window().Name() == name) {
        found = &d->window();
        break;
      }
  } else {
    com::ComVariant index;
    if (FAILED(VariantChangeType(&index, v, 0, VT_I4))) return E_INVALIDARG;
    if (index.lVal >= 0 && static_cast<size_t>(index.lVal) < frames.size()) found = &frames[static_cast<size_t>(index.lVal)]->window();
  }
  if (!found) return E_INVALIDARG;
  pvarResult->vt = VT_DISPATCH;
  pvarResult->pdispVal = static_cast<IHTMLWindow2*>(found);
  found->AddRef();
  return S_OK;
}

HRESULT Window::get_length(LONG* p) { return OutLong(static_cast<LONG>(document_->FrameDocuments().size()), p); }

HRESULT Window::get_frames(IHTMLFramesCollection2** p) {
  if (!p) return E_POINTER;
  *p = static_cast<IHTMLFramesCollection2*>(this);
  AddRef();
  return S_OK;
}

HRESULT Window::put_name(BSTR v) {
  name_ = std::u16string(In(v));
  return S_OK;
}
HRESULT Window::get_name(BSTR* p) { return OutBstr(name_, p); }

HRESULT Window::get_parent(IHTMLWindow2** p) {
  if (!p) return E_POINTER;
  Document* parent = document_->ParentDocument();
  Window* w = parent ? &parent->window() : this;
  *p = w;
  w->AddRef();
  return S_OK;
}

HRESULT Window::get_top(IHTMLWindow2** p) {
  if (!p) return E_POINTER;
  Window* w = &document_->Top()->window();
  *p = w;
  w->AddRef();
  return S_OK;
}

HRESULT Window::get_document(IHTMLDocument2** p) {
  if (!p) return E_POINTER;
  *p = document_;
  document_->AddRef();
  return S_OK;
}

HRESULT Window::get_location(IHTMLLocation** p) { return document_->get_location(p); }

HRESULT Window::get_event(IHTMLEventObj** p) {
  if (!p) return E_POINTER;
  *p = nullptr;
  if (PageHost* h = document_->host()) return h->GetEvent(p);
  return S_OK;
}

HRESULT Window::setInterval(BSTR expression, LONG msec, VARIANT* language, LONG* timerID) {
  if (timerID) *timerID = 0;
  if (PageHost* h = document_->host()) return h->SetInterval(expression, msec, language, timerID);
  return E_NOTIMPL;
}

HRESULT Window::clearInterval(LONG timerID) {
  if (PageHost* h = document_->host()) return h->ClearInterval(timerID);
  return E_NOTIMPL;
}

HRESULT Window::execScript(BSTR code, BSTR language, VARIANT* pvarRet) {
  if (pvarRet) VariantInit(pvarRet);
  if (PageHost* h = document_->host()) return h->ExecScript(code, language, pvarRet);
  return E_NOTIMPL;
}

HRESULT Window::scrollBy(LONG x, LONG y) {
  PageLayout& layout = document_->layout();
  LONG sx = 0, sy = 0;
  layout.ScrollPosition(&sx, &sy);
  layout.ScrollTo(sx + x, sy + y);
  return S_OK;
}

}  // namespace zelora::html
