// The free functions of html/browser.h over a control's engine.
#include <chrono>

#include "BrowserMembers.h"

namespace zelora::html {

namespace {

std::shared_ptr<BrowserCore> BrowserCoreOf(IWebBrowser2* browser) {
  BrowserMembers* b = BrowserMembers::From(browser);
  return b ? b->Core() : nullptr;
}

}  // namespace

HWND GetPageWindow(IWebBrowser2* browser) {
  auto core = BrowserCoreOf(browser);
  return core ? core->PageWindow() : nullptr;
}

int PumpBrowser(IWebBrowser2* browser, DWORD waitMs) {
  auto core = BrowserCoreOf(browser);
  return core ? core->Pump(waitMs) : 0;
}

bool WaitForBrowser(IWebBrowser2* browser, DWORD timeoutMs) {
  auto core = BrowserCoreOf(browser);
  if (!core) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (core->Busy() && !core->IsShutDown()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    core->Pump(static_cast<DWORD>(left.count()));
  }
  return true;
}

HRESULT GetScriptRecords(IWebBrowser2* browser, std::vector<ScriptRecord>* records) {
  if (!records) return E_POINTER;
  records->clear();
  auto core = BrowserCoreOf(browser);
  if (!core) return E_INVALIDARG;
  records->assign(core->Scripts().begin(), core->Scripts().end());
  return S_OK;
}

HRESULT SetBrowserUi(IWebBrowser2* browser, BrowserUi ui) {
  auto core = BrowserCoreOf(browser);
  if (!core) return E_INVALIDARG;
  core->ui = std::move(ui);
  return S_OK;
}

HRESULT RequestWindowClose(IWebBrowser2* browser, VARIANT_BOOL* cancelled) {
  auto core = BrowserCoreOf(browser);
  return core ? core->RequestClose(cancelled) : E_INVALIDARG;
}

HRESULT RequestWindowRect(IWebBrowser2* browser, LONG left, LONG top, LONG width, LONG height) {
  auto core = BrowserCoreOf(browser);
  return core ? core->RequestRect(left, top, width, height) : E_INVALIDARG;
}

}  // namespace zelora::html
