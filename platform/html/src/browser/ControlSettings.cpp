// The browser control's settings in the user's registry, the clearing of what it keeps of pages, and its record
// as the installed browser control (html/browser.h).
#include <cstdio>

#include "BrowserCore.h"
#include "History.h"
#include "HttpSession.h"
#include "Loader.h"
#include "html/browser.h"
#include "win/registry.h"
#include "win/text.h"

namespace zelora::html {

namespace {

constexpr const char16_t* kMainKey = u"Software\\Microsoft\\Internet Explorer\\Main";
constexpr const char16_t* kInternetSettingsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const char16_t* kInstalledKey = u"Software\\Microsoft\\Internet Explorer";

std::u16string ReadSettingText(const char16_t* key, const char16_t* name) {
  std::u16string text;
  return win::RegistryReadString(HKEY_CURRENT_USER, key, name, &text) == ERROR_SUCCESS ? text : std::u16string();
}

bool ReadSettingSwitch(const char16_t* key, const char16_t* name, bool absent) {
  DWORD value = 0;
  return win::RegistryReadDword(HKEY_CURRENT_USER, key, name, &value) == ERROR_SUCCESS ? value != 0 : absent;
}

}  // namespace

InternetOptions ReadInternetOptions() {
  InternetOptions options;
  options.homePage = ReadSettingText(kMainKey, u"Start Page");
  options.proxyOn = ReadSettingSwitch(kInternetSettingsKey, u"ProxyEnable", /*absent=*/false);
  options.proxyServer = ReadSettingText(kInternetSettingsKey, u"ProxyServer");
  options.runScripts = ReadSettingSwitch(kMainKey, u"Run Scripts", /*absent=*/true);
  return options;
}

bool WriteInternetOptions(const InternetOptions& options) {
  bool written = win::RegistryWriteString(HKEY_CURRENT_USER, kMainKey, u"Start Page", options.homePage) == ERROR_SUCCESS;
  written &= win::RegistryWriteDword(HKEY_CURRENT_USER, kInternetSettingsKey, u"ProxyEnable", options.proxyOn ? 1 : 0) ==
             ERROR_SUCCESS;
  written &= win::RegistryWriteString(HKEY_CURRENT_USER, kInternetSettingsKey, u"ProxyServer", options.proxyServer) ==
             ERROR_SUCCESS;
  written &= win::RegistryWriteDword(HKEY_CURRENT_USER, kMainKey, u"Run Scripts", options.runScripts ? 1 : 0) ==
             ERROR_SUCCESS;
  return written;
}

std::string ProxyOf(const InternetOptions& options) {
  if (!options.proxyOn) return {};
  std::string proxy = win::WideToUtf8(options.proxyServer);
  const size_t first = proxy.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  proxy.erase(0, first);
  proxy.erase(proxy.find_last_not_of(" \t") + 1);
  return proxy;
}

void ClearCookies() { HttpSession::ClearCookies(); }

void ClearPageCache() {
  History::ForgetKeptAnswers();
  std::remove(BrowserCore::SourceCopyPath().c_str());
}

bool RegisterBrowserControl() {
  return win::RegistryWriteString(HKEY_LOCAL_MACHINE, kInstalledKey, u"Version", kBrowserControlVersion) ==
         ERROR_SUCCESS;
}

}  // namespace zelora::html
