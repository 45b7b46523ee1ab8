#include "testsupport/LocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testsupport/Support.h"

namespace zelora::test::html {

namespace {

bool SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out.push_back(c);
  }
  return out;
}

std::string Response(int status, const std::string& type, const std::string& body,
                     const std::string& extraHeaders = "") {
  std::ostringstream r;
  r << "HTTP/1.1 " << status << (status < 300 ? " OK" : status < 400 ? " Found" : " Error") << "\r\n"
    << "Content-Type: " << type << "\r\nContent-Length: " << body.size() << "\r\nConnection: close\r\n"
    << extraHeaders << "\r\n"
    << body;
  return r.str();
}

// The bytes of a percent-encoded query.
std::string Decoded(const std::string& query) {
  std::string out;
  for (size_t i = 0; i < query.size(); ++i) {
    if (query[i] == '%' && i + 2 < query.size() && isxdigit(static_cast<unsigned char>(query[i + 1])) &&
        isxdigit(static_cast<unsigned char>(query[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(query.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(query[i]);
    }
  }
  return out;
}

std::string Chunk(const std::string& bytes) {
  std::ostringstream c;
  c << std::hex << bytes.size() << "\r\n" << bytes << "\r\n";
  return c.str();
}

std::string Page(const std::string& title, const std::string& body) {
  return "<html><head><title>" + Escape(title) + "</title></head><body>" + body + "</body></html>";
}

}  // namespace

LocalServer::LocalServer(const char* address) : address_(address) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (inet_pton(AF_INET, address, &addr.sin_addr) != 1) ADD_FAILURE() << "not an address: " << address;
  addr.sin_port = 0;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 64) != 0) {
    ADD_FAILURE() << "the test server cannot listen";
    return;
  }
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  acceptor_ = std::thread([this] { Accept(); });
}

LocalServer::~LocalServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (int fd : openFds_) shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  if (stopPipe_[1] >= 0) {
    char c = 0;
    (void)!write(stopPipe_[1], &c, 1);
  }
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connections.swap(connections_);
  }
  for (std::thread& t : connections) t.join();
  if (listener_ >= 0) close(listener_);
  for (int fd : stopPipe_)
    if (fd >= 0) close(fd);
}

std::u16string LocalServer::Url(const std::string& path) const {
  std::string s = "http://" + address_ + ":" + std::to_string(port_) + path;
  return std::u16string(s.begin(), s.end());
}

std::u16string LocalServer::PageUrl(const std::string& markup, const std::string& path) const {
  static const char kHex[] = "0123456789ABCDEF";
  std::string query;
  for (unsigned char c : markup) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.') {
      query.push_back(static_cast<char>(c));
    } else {
      query += '%';
      query += kHex[c >> 4];
      query += kHex[c & 15];
    }
  }
  return Url(path + "?" + query);
}

std::vector<LocalServer::Request> LocalServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<LocalServer::Request> LocalServer::RequestsFor(const std::string& path) const {
  std::vector<Request> out;
  for (const Request& r : Requests())
    if (r.path == path) out.push_back(r);
  return out;
}

void LocalServer::Accept() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      close(fd);
      return;
    }
    openFds_.push_back(fd);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void LocalServer::Serve(int fd) {
  std::string data;
  char buffer[8192];
  size_t headerEnd = std::string::npos;
  while (headerEnd == std::string::npos) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
    headerEnd = data.find("\r\n\r\n");
  }
  Request req;
  std::string answer;
  bool hang = false, big = false;
  enum class Slow { kNo, kStall, kTrickle } slow = Slow::kNo;
  int stallSeconds = 0;
  enum class Kept { kNo, kOpen, kEndless } kept = Kept::kNo;
  std::string keptPage;  // the page of an answer that never ends
  if (headerEnd != std::string::npos) {
    std::istringstream head(data.substr(0, headerEnd));
    std::string line, target;
    std::getline(head, line);
    std::istringstream first(line);
    first >> req.method >> target;
    // A request sent to the server as to a proxy names the whole address: it is served by its path.
    if (target.rfind("http://", 0) == 0) {
      req.proxied = true;
      const size_t slash = target.find('/', 7);
      target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    size_t q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      req.headers[Lower(line.substr(0, colon))] = value;
    }
    req.body = data.substr(headerEnd + 4);
    size_t length = req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
    while (req.body.size() < length) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      req.body.append(buffer, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req);
    }
    const std::string& p = req.path;
    // "/open/fixtures/<name>", "/endless/fixtures/<name>": the fixture page, its answer never ending.
    for (Kept way : {Kept::kOpen, Kept::kEndless}) {
      const std::string prefix = way == Kept::kOpen ? "/open/fixtures/" : "/endless/fixtures/";
      if (p.rfind(prefix, 0) != 0 || p.find("..") != std::string::npos) continue;
      std::ifstream in(Fixture("html/browser/" + p.substr(prefix.size())), std::ios::binary);
      if (!in) continue;  // answered as an unknown address
      std::ostringstream s;
      s << in.rdbuf();
      kept = way;
      keptPage = s.str();
    }
    if (kept != Kept::kNo) {
      // sent below, as the answer goes on
    } else if (p.rfind("/fixtures/", 0) == 0 && p.find("..") == std::string::npos) {
      std::ifstream in(Fixture("html/browser/" + p.substr(10)), std::ios::binary);
      if (in) {
        std::ostringstream s;
        s << in.rdbuf();
        std::string type = p.size() > 4 && p.compare(p.size() - 4, 4, ".css") == 0   ? "text/css"
                           : p.size() > 4 && p.compare(p.size() - 4, 4, ".txt") == 0 ? "text/plain; charset=utf-8"
                                                                                      : "text/html";
        answer = Response(200, type, s.str());
      } else {
        answer = Response(404, "text/html", Page("Status 404", "no such fixture"));
      }
    } else if (p == "/redirect") {
      std::string to = req.query.rfind("to=", 0) == 0 ? req.query.substr(3) : "/";
      answer = Response(302, "text/html", "", "Location: " + to + "\r\n");
    } else if (p == "/redirect/long" || p == "/refresh/long") {
      // "/redirect/long?<n>", "/refresh/long?<n>": a 302, or a page whose meta refresh sends its reader on at once,
      // to /page with a query of n letters.
      const size_t n = std::min<size_t>(std::strtoul(req.query.c_str(), nullptr, 10), size_t{16} << 20);
      const std::string to = "/page?" + std::string(n, 'a');
      answer = p == "/redirect/long"
                   ? Response(302, "text/html", "", "Location: " + to + "\r\n")
                   : Response(200, "text/html",
                              "<html><head><title>Sent on</title><meta http-equiv=\"refresh\" content=\"0; url=" + to +
                                  "\"></head><body><p>Words of the page that sends its reader on</p></body></html>");
    } else if (p == "/loop") {
      answer = Response(302, "text/html", "", "Location: /loop\r\n");
    } else if (p == "/big") {
      big = true;
    } else if (p == "/hang") {
      hang = true;
    } else if (p == "/frames") {
      std::string body;
      const int n = std::min(std::atoi(req.query.c_str()), 128);
      for (int i = 0; i < n; ++i) body += "<iframe src=\"/big?" + std::to_string(i) + "\"></iframe>";
      answer = Response(200, "text/html", Page("Frames", body));
    } else if (p.rfind("/status/", 0) == 0) {
      int code = std::atoi(p.c_str() + 8);
      answer = Response(code, "text/html", Page("Status " + std::to_string(code), "status page"));
    } else if (p == "/echo") {
      answer = Response(200, "text/html; charset=utf-8",
                        Page("Echo", "<p id=method>" + req.method + "</p><p id=query>" + Escape(req.query) +
                                         "</p><pre id=body>" + Escape(req.body) + "</pre>"));
    } else if (p == "/cookie/set") {
      answer = Response(200, "text/html", Page("Cookie set", "set"), "Set-Cookie: session=abc; Path=/\r\n");
    } else if (p == "/cookie/show") {
      answer = Response(200, "text/html", Page(req.headers.count("cookie") ? req.headers["cookie"] : "none", ""));
    } else if (p == "/headers") {
      // "/headers?<n>": a small page after a header line of n KiB.
      answer = Response(200, "text/html", Page("Headers", "after the header"),
                        "X-Filler: " + std::string(static_cast<size_t>(std::atoi(req.query.c_str())) * 1024, 'h') +
                            "\r\n");
    } else if (p == "/page") {
      answer = Response(200, "text/html; charset=utf-8", Decoded(req.query));
    } else if (p == "/cut/length" || p == "/cut/chunk") {
      // "/cut/length?<markup>", "/cut/chunk?<markup>": the page, and then the connection closed though the answer
      // said it was twice as long, in its length or in the size of its one chunk.
      const std::string page = Decoded(req.query);
      std::ostringstream size;
      size << std::hex << page.size() * 2;
      answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n" +
               (p == "/cut/length" ? "Content-Length: " + std::to_string(page.size() * 2) + "\r\n\r\n" + page
                                   : "Transfer-Encoding: chunked\r\n\r\n" + size.str() + "\r\n" + page);
    } else if (p.rfind("/stall/", 0) == 0 || p == "/trickle") {
      // "/stall/<seconds>?<markup>": the page up to its first "<!--stall-->", and the rest after that many seconds
      // of silence; without markup, a page of a heading and words before the silence and a heading after it.
      // "/trickle?<markup>": the page a byte every hundredth of a second.
      slow = p == "/trickle" ? Slow::kTrickle : Slow::kStall;
      stallSeconds = std::atoi(p.c_str() + 7);
      keptPage = Decoded(req.query);
      if (keptPage.empty()) {
        keptPage = Page("Silent server", "<h1>Before the silence</h1><p>Words of the page as it first came.</p>"
                                         "<p>Last words before the silence</p><!--stall-->"
                                         "<h2>After the silence</h2><p>Words after the silence</p>");
      }
    } else if (p == "/open" || p == "/endless") {
      kept = p == "/open" ? Kept::kOpen : Kept::kEndless;
      keptPage = Decoded(req.query);
    } else if (p.rfind("/huge/", 0) == 0) {
      // "/huge/<kind>?<n>": a page titled "Huge page" whose body, between two headings, is n bytes that are no
      // UTF-8 (bytes), one paragraph of n bytes (paragraph), paragraphs of a line each to n bytes (paragraphs), a
      // table of n cells (table), n entities (entities), a list box of n options (select), n links (links), n
      // headings (headings), a table of one row of n cells (columns), a form of n fields (controls) or an image map
      // of n areas (areas); or a page of the usual body titled with n letters (title).
      const std::string kind = p.substr(6);
      const size_t n = std::min<size_t>(std::strtoul(req.query.c_str(), nullptr, 10), size_t{16} << 20);
      std::string body = "<h1>Opening heading</h1>";
      if (kind == "bytes") {
        body += "<p>" + std::string(n, '\xff') + "</p>";
      } else if (kind == "paragraph") {
        body += "<p>";
        while (body.size() < n) body += "words of one endless paragraph ";
        body += "</p>";
      } else if (kind == "paragraphs") {
        for (size_t i = 0; body.size() < n; ++i)
          body += "<p>Paragraph " + std::to_string(i) + " has words to read, and more words after them to its end.</p>";
      } else if (kind == "table") {
        body += "<table>";
        for (size_t cell = 0; cell < n; ++cell) body += cell % 10 == 0 ? "<tr><td>x" : "<td>x";
        body += "</table>";
      } else if (kind == "select") {
        body += "<select>";
        for (size_t i = 0; i < n; ++i) body += "<option>Option " + std::to_string(i);
        body += "</select>";
      } else if (kind == "links") {
        for (size_t i = 0; i < n; ++i)
          body += "<a href=\"#l" + std::to_string(i) + "\">Link " + std::to_string(i) + "</a> ";
      } else if (kind == "headings") {
        for (size_t i = 0; i < n; ++i) body += "<h3>Heading " + std::to_string(i) + "</h3>";
      } else if (kind == "columns") {
        body += "<table><tr>";
        for (size_t i = 0; i < n; ++i) body += "<td>Cell " + std::to_string(i);
        body += "</table>";
      } else if (kind == "controls") {
        body += "<form>";
        for (size_t i = 0; i < n; ++i)
          body += "<input name=f" + std::to_string(i) + " title=\"Field " + std::to_string(i) + "\">";
        body += "</form>";
      } else if (kind == "areas") {
        body += "<img src=\"/nothing.png\" usemap=\"#m\" alt=\"Map\" width=10 height=10><map name=m>";
        for (size_t i = 0; i < n; ++i)
          body += "<area href=\"#a" + std::to_string(i) + "\" alt=\"Area " + std::to_string(i) +
                  "\" coords=\"0,0,1,1\">";
        body += "</map>";
      } else if (kind == "entities") {
        body += "<p>";
        for (size_t i = 0; i < n; ++i) body += "&amp;";
        body += "</p>";
      }
      body += "<h2>Closing heading</h2><p>Closing words</p>";
      const std::string title = kind == "title" ? std::string(n, 'T') : "Huge page";
      answer = Response(200, "text/html; charset=utf-8", Page(title, body));
    } else if (p.rfind("/typed/", 0) == 0) {
      // "/typed/<name>?<content type>": the bytes "content of <name>" sent as that type.
      answer = Response(200, req.query, "content of " + p.substr(7));
    } else {
      answer = Response(404, "text/html", Page("Status 404", "unknown"));
    }
  }
  if (big) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<html><body>");
    std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 64 && SendAll(fd, chunk); ++i) {
    }
  } else if (slow == Slow::kTrickle) {
    bool sending = SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                   std::to_string(keptPage.size()) + "\r\n\r\n");
    std::unique_lock<std::mutex> lock(mutex_);
    for (size_t i = 0; sending && i < keptPage.size(); ++i) {
      if (stopped_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopping_; })) break;
      lock.unlock();
      sending = SendAll(fd, keptPage.substr(i, 1));
      lock.lock();
    }
  } else if (slow == Slow::kStall) {
    const size_t mark = std::min(keptPage.find("<!--stall-->"), keptPage.size());
    bool sending = SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                   std::to_string(keptPage.size()) + "\r\n\r\n" + keptPage.substr(0, mark));
    std::unique_lock<std::mutex> lock(mutex_);
    if (sending && !stopped_.wait_for(lock, std::chrono::seconds(stallSeconds), [this] { return stopping_; })) {
      lock.unlock();
      SendAll(fd, keptPage.substr(mark));
    }
  } else if (hang) {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
  } else if (kept == Kept::kOpen) {
    // The page without a length, its connection then kept open: its end never comes.
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n" +
                    keptPage);
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
  } else if (kept == Kept::kEndless) {
    // The page in chunks, then a blank line every tenth of a second without end.
    bool sending = SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                               "Transfer-Encoding: chunked\r\n\r\n" + Chunk(keptPage));
    std::unique_lock<std::mutex> lock(mutex_);
    while (sending && !stopped_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
      lock.unlock();
      sending = SendAll(fd, Chunk("\n"));
      lock.lock();
    }
  } else if (!answer.empty()) {
    SendAll(fd, answer);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

}  // namespace zelora::test::html
