// Fetching pages and style sheets for the browser control: "about:" addresses, file: addresses through the
// window layer's file functions, and http: and https: through libcurl, on worker threads of the control.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "PageBudget.h"
#include "html/browser.h"

namespace zelora::html {

struct LoadResult;

struct LoadRequest {
  std::u16string url;                // absolute address
  bool post = false;
  std::string body;                  // the POST body
  std::vector<std::string> headers;  // extra request headers, "Name: value"
  std::string referrer;              // empty: none
  std::shared_ptr<PageBudget> budget;  // of the top-level page the load is for; null: none
  std::string proxy;                 // http(s) through this proxy; empty: the environment's
  // When set, an http(s) page that is slow to come is given here as far as it came, once, on the worker thread,
  // and its load goes on to its end (see HttpSession.cpp).
  std::function<void(LoadResult&& soFar)> early;
};

// The proxy a load goes through by the control's settings: empty when they name none.
std::string ProxyOf(const InternetOptions& options);

enum class LoadFailure {
  kNone, kInvalid, kNotFound, kConnect, kTimeout, kRedirects, kTooLarge, kProtocol, kSecurity, kHttp, kOther,
  kExpired,  // the kept answer to a form is gone (only for the error page's text)
};

struct LoadResult {
  LoadFailure failure = LoadFailure::kNone;
  HRESULT status = S_OK;   // for NavigateError: the HTTP status of an HTTP error, else an INET_E_ value
  long httpStatus = 0;     // 0 when not over http
  std::string body;        // as received (an HTTP error keeps the server's page)
  std::string mimeType;    // lower case, without parameters
  std::string charset;     // the charset parameter of the content type, empty when none
  std::u16string finalUrl; // after redirects
  bool Ok() const { return failure == LoadFailure::kNone; }
};

class Loader {
 public:
  using Done = std::function<void(LoadResult&& result)>;  // called on a worker thread, not for cancelled loads

  explicit Loader(const BrowserOptions& options);
  ~Loader();  // cancels every load and waits for the workers
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  uint64_t Start(LoadRequest request, Done done);
  void Cancel(uint64_t id);
  void CancelAll();

  // One load, done on the calling thread; cancel is polled while it runs.
  static LoadResult Fetch(const LoadRequest& request, const BrowserOptions& options, const std::atomic<bool>& cancel);

 private:
  struct Job {
    uint64_t id;
    LoadRequest request;
    Done done;
    std::shared_ptr<std::atomic<bool>> cancel;
  };
  void Work();

  BrowserOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::unordered_map<uint64_t, std::shared_ptr<std::atomic<bool>>> running_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  uint64_t next_ = 0;
  bool stopping_ = false;
};

}  // namespace zelora::html
