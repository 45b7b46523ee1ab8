// The members of IWebBrowser2 as the control and each frame's browser object answer them, over the engine
// (BrowserCore) and the frame they stand for. WebBrowser (the control) and FrameBrowser (a frame) add the
// object's identity and lifetime.
#pragma once

#include <memory>

#include "BrowserCore.h"
#include "Frame.h"
#include "OpaqueDispatch.h"
#include "html/browser.h"

namespace zelora::html {

ZELORA_DEFINE_GUID(IID_ZeloraBrowserImpl, "432D1746-47D1-447F-9807-D93F7904E96D");

class BrowserMembers : public IWebBrowser2 {
 public:
  using ZeloraInterface = IWebBrowser2;

  // Our browser object behind an interface, or null (no reference is taken).
  static BrowserMembers* From(IUnknown* p);
  std::shared_ptr<BrowserCore> Core() const { return core_.lock(); }
  std::shared_ptr<Frame> FrameOf() const { return frame_.lock(); }

  // ---- IDispatch (no type information) ----
  ZELORA_HTML_OPAQUE_DISPATCH

  // ---- IWebBrowser2 ----
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE GoHome() override;
  HRESULT STDMETHODCALLTYPE Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                     VARIANT* Headers) override;
  HRESULT STDMETHODCALLTYPE Refresh() override;
  HRESULT STDMETHODCALLTYPE Refresh2(VARIANT* Level) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE get_Application(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL* pBool) override;
  HRESULT STDMETHODCALLTYPE get_Type(BSTR* Type) override;
  HRESULT STDMETHODCALLTYPE get_Left(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE put_Left(LONG Left) override;
  HRESULT STDMETHODCALLTYPE get_Top(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE put_Top(LONG Top) override;
  HRESULT STDMETHODCALLTYPE get_Width(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE put_Width(LONG Width) override;
  HRESULT STDMETHODCALLTYPE get_Height(LONG* pl) override;
  HRESULT STDMETHODCALLTYPE put_Height(LONG Height) override;
  HRESULT STDMETHODCALLTYPE get_LocationName(BSTR* LocationName) override;
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* LocationURL) override;
  HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* pBool) override;
  HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                      VARIANT* Headers) override;
  HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) override;
  HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) override;
  HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* plReadyState) override;
  HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL* pbSilent) override;
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL bSilent) override;
  HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override;
  HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL bRegister) override;

 protected:
  BrowserMembers() = default;
  void SetFrame(std::weak_ptr<Frame> frame) { frame_ = std::move(frame); }
  void SetCore(std::weak_ptr<BrowserCore> core) { core_ = std::move(core); }

 private:
  HRESULT PutRect(LONG RECT::*field, LONG value);
  HRESULT GetRect(LONG value, LONG* p);

  std::weak_ptr<BrowserCore> core_;
  std::weak_ptr<Frame> frame_;
};

}  // namespace zelora::html
