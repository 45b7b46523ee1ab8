#include "FrameBrowser.h"

#include "BrowserMembers.h"

namespace zelora::html {

namespace {

class FrameBrowser final : public com::Implements<BrowserMembers> {
 public:
  FrameBrowser(std::weak_ptr<BrowserCore> core, std::weak_ptr<Frame> frame) {
    SetCore(std::move(core));
    SetFrame(std::move(frame));
  }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (iid != IID_ZeloraBrowserImpl) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<BrowserMembers*>(this);
    return S_OK;
  }
};

}  // namespace

com::ComPtr<IWebBrowser2> MakeFrameBrowser(std::weak_ptr<BrowserCore> core, std::weak_ptr<Frame> frame) {
  com::ComPtr<FrameBrowser> b = com::Make<FrameBrowser>(std::move(core), std::move(frame));
  return com::ComPtr<IWebBrowser2>(b.Get());
}

}  // namespace zelora::html
