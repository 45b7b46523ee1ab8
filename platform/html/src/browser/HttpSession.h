// The process's http session: libcurl set up once, and the cookie store that every control of the process
// shares, kept in memory for the life of the process (never written to disk).
#pragma once

#include <atomic>

#include "Loader.h"

namespace zelora::html {

class HttpSession {
 public:
  // An http(s) transfer with the session's cookies.
  static LoadResult Fetch(const LoadRequest& request, const BrowserOptions& options, const std::atomic<bool>& cancel);
  // Forgets every cookie of the store.
  static void ClearCookies();

 private:
  // One transfer, with the cookies or without; `cookieLineOpen` tells whether it ended as a request of it could
  // not be sent whole with them.
  static LoadResult FetchOnce(const LoadRequest& request, const BrowserOptions& options,
                              const std::atomic<bool>& cancel, bool cookies, bool* cookieLineOpen);
};

}  // namespace zelora::html
