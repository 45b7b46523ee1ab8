// The benchmarks' page through the real browser control and component: the ordinary page written to a file,
// the control and the component over it, and the navigation to that file.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPages.h"
#include "com/ptr.h"
#include "dax/com/CoDaxBrowser.h"
#include "html/browser.h"

namespace zelora::bench {

// Writes the ordinary page to `file` and makes the control and the component over it; false when either fails.
inline bool MakeControlAndComponent(const std::filesystem::path& file, zelora::com::ComPtr<IWebBrowser2>& control,
                                    zelora::com::ComPtr<IDaxBrowser>& dax) {
  {
    std::ofstream out(file, std::ios::binary);
    out << OrdinaryPage();
  }
  zelora::html::CreateWebBrowser(nullptr, control.Out());
  zelora::com::ComPtr<CoDaxBrowser> made = zelora::com::Make<CoDaxBrowser>();
  dax = zelora::com::ComPtr<IDaxBrowser>(static_cast<IDaxBrowser*>(made.Get()));
  return control && dax && SUCCEEDED(dax->put_WebBrowser(control.Get()));
}

// Navigates the control to `file` and waits until the page has loaded.
inline bool NavigateToFile(IWebBrowser2* control, const std::filesystem::path& file) {
  const std::string path = file.string();
  zelora::com::ComVariant url(u"file://" + std::u16string(path.begin(), path.end()));
  control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
  return zelora::html::WaitForBrowser(control, 60000);
}

}  // namespace zelora::bench
