#include "dax/com/WorkItem.h"

#include "com/runtime.h"

CWorkItem::~CWorkItem() {
  if (stream_) stream_->Release();
  if (browser_) browser_->Release();
}

IDaxBrowser* CWorkItem::GetBrowser() {
  if (!browser_ && stream_) {
    IStream* stream = stream_;
    stream_ = nullptr;  // CoGetInterfaceAndReleaseStream releases it whatever the outcome
    void* p = nullptr;
    if (SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, IID_IDaxBrowser, &p))) browser_ = static_cast<IDaxBrowser*>(p);
  }
  return browser_;
}

HRESULT CWorkItem::MarshalBrowser(IUnknown* browser) {
  if (!browser) return E_POINTER;
  IStream* stream = nullptr;
  HRESULT hr = CoMarshalInterThreadInterfaceInStream(IID_IDaxBrowser, browser, &stream);
  if (FAILED(hr)) return hr;
  if (stream_) stream_->Release();
  stream_ = stream;
  return hr;
}
