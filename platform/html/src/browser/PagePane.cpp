#include "PagePane.h"

#include <atomic>
#include <functional>

#include "Frame.h"
#include "PageControlObject.h"
#include "msaa/accessible.h"

namespace zelora::html {

using com::ComPtr;

namespace {

using ServiceAnswer = std::function<HRESULT(REFGUID service, REFIID iid, void** ppv)>;

// IServiceProvider as a tear-off of another object: every other interface is the owner's, so identity holds.
class ServiceTearOff final : public IServiceProvider {
 public:
  static HRESULT Create(IUnknown* owner, ServiceAnswer answer, void** ppv) {
    auto* t = new (std::nothrow) ServiceTearOff(owner, std::move(answer));
    if (!t) return E_OUTOFMEMORY;
    t->AddRef();
    *ppv = static_cast<IServiceProvider*>(t);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (iid == IID_IServiceProvider) {
      AddRef();
      *ppv = static_cast<IServiceProvider*>(this);
      return S_OK;
    }
    return owner_->QueryInterface(iid, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = refs_.fetch_sub(1) - 1;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return answer_(service, iid, ppv);
  }

 private:
  ServiceTearOff(IUnknown* owner, ServiceAnswer answer) : owner_(owner), answer_(std::move(answer)) {}
  ~ServiceTearOff() = default;

  ComPtr<IUnknown> owner_;
  ServiceAnswer answer_;
  std::atomic<ULONG> refs_{0};
};

// The frame when it still shows the document, else null.
std::shared_ptr<Frame> Showing(const std::weak_ptr<Frame>& weak, IHTMLDocument2* document) {
  std::shared_ptr<Frame> frame = weak.lock();
  if (!frame || frame->detached || !document || frame->document.Get() != document) return nullptr;
  return frame;
}

std::u16string DocumentText(IHTMLDocument2* document, HRESULT (STDMETHODCALLTYPE IHTMLDocument2::*get)(BSTR*)) {
  com::ComBstr text;
  if (!document || FAILED((document->*get)(text.Out()))) return {};
  return std::u16string(text.View());
}

// The document object of a pane: role document, the pane's only child.
class PageDocumentObject final : public msaa::AccessibleBase {
 public:
  PageDocumentObject(HWND window, PagePane* pane) : AccessibleBase(window), pane_(pane) {}

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!pane_->Shown()) return E_FAIL;
    *parent = ComPtr<IDispatch>(static_cast<IAccessible*>(pane_.Get())).Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (!pane_->Shown()) {
      if (out) VariantInit(out);
      return out ? E_FAIL : E_POINTER;
    }
    return AccessibleBase::get_accRole(child, out);
  }

 protected:
  LONG Role() override { return ROLE_SYSTEM_DOCUMENT; }

 private:
  ComPtr<PagePane> pane_;
};

}  // namespace

PagePane::PagePane(HWND window, const std::shared_ptr<Frame>& frame, LONG id)
    : AccessibleBase(window), frame_(frame), document_(frame->document.Get()), id_(id) {}

ComPtr<PagePane> PagePane::Create(HWND window, const std::shared_ptr<Frame>& frame, LONG id) {
  if (!frame || !frame->document) return nullptr;
  auto* pane = new (std::nothrow) PagePane(window, frame, id);
  return ComPtr<PagePane>(pane);
}

bool PagePane::Shown() const { return Alive() && Showing(frame_, document_) != nullptr; }

HRESULT PagePane::DocumentObject(IAccessible** out) {
  *out = nullptr;
  if (!Shown()) return E_FAIL;
  auto* object = new (std::nothrow) PageDocumentObject(hwnd_, this);
  if (!object) return E_OUTOFMEMORY;
  *out = ComPtr<IAccessible>(static_cast<IAccessible*>(object)).Detach();
  return S_OK;
}

HRESULT PagePane::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  std::shared_ptr<Frame> frame = Showing(frame_, document_);
  if (!frame || !Alive()) return E_FAIL;
  ComPtr<IAccessible> up;
  if (std::shared_ptr<Frame> outer = frame->parent.lock()) {
    if (!outer->pane || FAILED(outer->pane->DocumentObject(up.Out()))) return E_FAIL;
  } else if (FAILED(msaa::ObjectOfWindow(hwnd_, OBJID_WINDOW, up.Out()))) {
    return E_FAIL;
  }
  *parent = ComPtr<IDispatch>(static_cast<IDispatch*>(up.Get())).Detach();
  return S_OK;
}

HRESULT PagePane::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!Shown()) return E_FAIL;
  *count = 1;
  return S_OK;
}

HRESULT PagePane::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id = 0;
  if (!msaa::ReadChild(child, &id) || id != 1) return E_INVALIDARG;
  ComPtr<IAccessible> document;
  if (HRESULT hr = DocumentObject(document.Out()); FAILED(hr)) return hr;
  *out = ComPtr<IDispatch>(static_cast<IDispatch*>(document.Get())).Detach();
  return S_OK;
}

HRESULT PagePane::get_accName(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id = 0;
  if (!msaa::ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Shown()) return E_FAIL;
  return msaa::ReturnText(DocumentText(document_, &IHTMLDocument2::get_title), out);
}

HRESULT PagePane::get_accValue(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id = 0;
  if (!msaa::ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Shown()) return E_FAIL;
  return msaa::ReturnText(DocumentText(document_, &IHTMLDocument2::get_URL), out);
}

HRESULT PagePane::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Shown()) return E_FAIL;
  return AccessibleBase::get_accRole(child, out);
}

HRESULT PagePane::QueryExtraInterface(REFIID iid, void** ppv) {
  *ppv = nullptr;
  if (iid != IID_IServiceProvider) return AccessibleBase::QueryExtraInterface(iid, ppv);
  std::weak_ptr<Frame> weak = frame_;
  IHTMLDocument2* document = document_;
  return ServiceTearOff::Create(
      Identity(),
      [weak, document](REFGUID service, REFIID want, void** out) -> HRESULT {
        if (service != IID_IHTMLElement) return E_NOINTERFACE;
        if (!Showing(weak, document)) return E_FAIL;
        ComPtr<IHTMLElement> body;
        if (FAILED(document->get_body(body.Out())) || !body) return E_NOINTERFACE;
        return body->QueryInterface(want, out);
      },
      ppv);
}

HRESULT MakePageServices(IUnknown* owner, std::weak_ptr<Frame> frame, IHTMLDocument2* document, void** ppv) {
  return ServiceTearOff::Create(
      owner,
      [owner, frame = std::move(frame), document](REFGUID service, REFIID want, void** out) -> HRESULT {
        if (service != IID_IAccessible) return E_NOINTERFACE;
        std::shared_ptr<Frame> shown = Showing(frame, document);
        if (!shown || !shown->pane) return E_FAIL;
        // A form control has an object of its own; the document and every other element give the document's.
        ComPtr<IHTMLElement> element;
        if (SUCCEEDED(owner->QueryInterface(IID_IHTMLElement, element.OutVoid())) && element)
          if (ComPtr<PageControlObject> control = PageControlObject::Create(shown, element.Get()))
            return control->QueryInterface(want, out);
        ComPtr<IAccessible> object;
        if (HRESULT hr = shown->pane->DocumentObject(object.Out()); FAILED(hr)) return hr;
        return object->QueryInterface(want, out);
      },
      ppv);
}

}  // namespace zelora::html
