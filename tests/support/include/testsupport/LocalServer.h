// A small HTTP server for the browser control's tests, on 127.0.0.1 (or another loopback address, for a
// second origin) at a free port. It serves the fixture pages of tests/fixtures/html/browser and a few made-up
// answers, and records every request it receives.
//
//   /fixtures/<name>     the fixture file (text/html without a charset, text/css or text/plain by its extension)
//   /redirect?to=<path>  302 to the path
//   /redirect/long?<n>   302 to /page with a query of n letters
//   /refresh/long?<n>    a page titled "Sent on" whose meta refresh sends its reader at once where /redirect/long does
//   /loop                302 to itself, without end
//   /big                 200 with a body of 4 MiB and no length (sent until the client stops reading)
//   /hang                accepts and never answers (until the server stops)
//   /frames?<n>          a page titled "Frames" of n iframes, each showing /big
//   /status/<code>       that status with a small page titled "Status <code>"
//   /echo                a page titled "Echo" that shows the request's method, query and body
//   /cookie/set          sets the cookie "session=abc" and shows a page titled "Cookie set"
//   /cookie/show         a page whose title is the Cookie header received
//   /page?<markup>       the percent-encoded markup of the query, as text/html in UTF-8
//   /open?<markup>       the same without a length, its connection then kept open (until the server stops)
//   /endless?<markup>    the same in chunks, then a chunk of a line break every 100 ms without end
//   /open/fixtures/<name>, /endless/fixtures/<name>   the fixture page sent as /open and /endless send theirs
//   /headers?<n>         a page titled "Headers" after a header line of n KiB
// A request that names a whole http address, as a client sends it to a proxy, is served by the address's path
// (and recorded as proxied), so the server also stands in for a proxy.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelora::test::html {

class LocalServer {
 public:
  struct Request {
    std::string method;
    std::string path;   // without the query
    std::string query;  // without '?'
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool proxied = false;  // the request named the whole address
  };

  explicit LocalServer(const char* address = "127.0.0.1");
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }
  // "http://<address>:<port>" followed by the path.
  std::u16string Url(const std::string& path) const;
  // The address of a page of the given markup (/page, or /open or /endless).
  std::u16string PageUrl(const std::string& markup, const std::string& path = "/page") const;
  std::vector<Request> Requests() const;
  // The requests received for a path (without query), in order.
  std::vector<Request> RequestsFor(const std::string& path) const;

 private:
  void Accept();
  void Serve(int fd);

  std::string address_;
  int listener_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<std::thread> connections_;
  std::vector<int> openFds_;
  std::vector<Request> requests_;
};

}  // namespace zelora::test::html
