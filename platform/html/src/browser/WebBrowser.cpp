// The browser control: the top frame's IWebBrowser2 with the connection point of DWebBrowserEvents2. It owns
// the engine; when it goes, every load stops and the page window goes.
#include "BrowserMembers.h"
#include "com/connection.h"

namespace zelora::html {

namespace {

class WebBrowser final : public com::Implements<BrowserMembers, com::ConnectionPointContainerImpl> {
 public:
  WebBrowser(const BrowserOptions& options, HWND parent) : options_(options), parent_(parent) {
    AddConnectionPoint(&events_);
  }

  HRESULT FinalConstruct() override {
    try {
      core_ = std::make_shared<BrowserCore>(options_);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    HRESULT hr = core_->Start(static_cast<IWebBrowser2*>(this), &events_, parent_);
    SetCore(core_);
    SetFrame(core_->Top());
    return hr;
  }

 protected:
  void FinalRelease() override {
    if (core_) core_->Shutdown();
    events_.UnadviseAll();
  }
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (iid != IID_ZeloraBrowserImpl) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<BrowserMembers*>(this);
    return S_OK;
  }

 private:
  BrowserOptions options_;
  HWND parent_;
  com::ConnectionPoint events_{this->Identity(), DIID_DWebBrowserEvents2};
  std::shared_ptr<BrowserCore> core_;
};

}  // namespace

HRESULT CreateWebBrowser(HWND parent, const BrowserOptions& options, IWebBrowser2** browser) {
  if (!browser) return E_POINTER;
  *browser = nullptr;
  if (parent && !IsWindow(parent)) return E_INVALIDARG;
  com::ComPtr<WebBrowser> b;
  HRESULT hr = com::MakeObject(&b, options, parent);
  if (FAILED(hr)) return hr;
  *browser = static_cast<IWebBrowser2*>(b.Detach());
  return S_OK;
}

HRESULT CreateWebBrowser(HWND parent, IWebBrowser2** browser) { return CreateWebBrowser(parent, BrowserOptions(), browser); }

}  // namespace zelora::html
