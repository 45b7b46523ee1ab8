#include "HttpSession.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string_view>

#include "Address.h"
#include "BrowserCore.h"
#include "CurlLibrary.h"
#include "Url.h"
#include "win/text.h"

namespace zelora::html {

namespace {

// The shared cookie store (and name cache) with its locks; made once, kept until the process ends.
struct Share {
  static Share* The(const CurlLibrary& curl);

  CURLSH* handle = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];
};

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Share*>(user)->locks[data].lock();
}
void UnlockShare(CURL*, curl_lock_data data, void* user) { static_cast<Share*>(user)->locks[data].unlock(); }

Share* Share::The(const CurlLibrary& curl) {
  static Share* share = [&curl] {
    auto* s = new Share();
    s->handle = curl.ShareInit();
    if (s->handle) {
      curl.ShareSetopt(s->handle, CURLSHOPT_LOCKFUNC, LockShare);
      curl.ShareSetopt(s->handle, CURLSHOPT_UNLOCKFUNC, UnlockShare);
      curl.ShareSetopt(s->handle, CURLSHOPT_USERDATA, s);
      curl.ShareSetopt(s->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
      curl.ShareSetopt(s->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    return s;
  }();
  return share;
}

using Clock = std::chrono::steady_clock;

// A page whose document has come whole is shown though its server goes on (a connection kept open after the
// page, an answer that never ends): the transfer ends once the page's end has come and nothing more follows
// for a moment, or the document's end came a while ago and what followed it is little (so that it was the end,
// not the text of a script). A page that is still coming is left to come: once its body has begun and the load
// has taken a sixth of its time limit (ten seconds by default), whether its server is silent or sends it slowly,
// what came is given to the request's early receiver, to be shown and read while the rest comes, and the
// transfer goes on to its end or its time limit. A load without an early receiver ends instead once its body
// has come and its server has been silent for that long.
constexpr auto kQuietAfterEnd = std::chrono::milliseconds(500);
constexpr auto kStreamAfterEnd = std::chrono::milliseconds(2000);
constexpr size_t kLittleAfterEnd = 64 * 1024;
// Whatever the time limit, a page is not shown before it has had this long to come whole (a page that comes
// at speed is shown once, whole or too large).
constexpr auto kEarliestShown = std::chrono::milliseconds(1000);

struct Transfer {
  std::string* body;
  size_t maxBytes;
  bool tooLarge = false;
  const std::atomic<bool>* cancel;
  PageBudget* budget;
  size_t taken = 0;  // from the budget
  bool markup = false;        // the answer is HTML, whose end and body can be told
  size_t scanned = 0;         // the bytes searched for the marks below
  bool bodyCome = false;      // an element of the body, or "</head>", came
  size_t endAt = std::string::npos;  // the byte after the last "</html" that came
  Clock::time_point endTime{};
  Clock::time_point lastData = Clock::now();
  std::chrono::milliseconds quietAfterBody{10000};
  bool settled = false;       // ended here, the page whole
  const Clock::time_point start = Clock::now();
  const std::function<void(LoadResult&&)>* early = nullptr;  // the request's, when it has one
  bool earlyGiven = false;
  const CurlLibrary* curl = nullptr;
  CURL* handle = nullptr;
  const std::u16string* url = nullptr;
  long answerStatus = 0;      // the status of the answer whose headers are coming, or came last
  bool headersEnded = false;  // that answer's headers came whole
  bool addressTooLong = false;  // it sent the browser on to an address longer than any loaded
  bool cookieLineOpen = false;  // a request went out whose cookie line was left open (see SentHead)
};

// Whether `mark` (lower case) begins at `at` in the bytes, in either case.
bool MarkAt(std::string_view bytes, size_t at, std::string_view mark) {
  if (at + mark.size() > bytes.size()) return false;
  for (size_t i = 0; i < mark.size(); ++i) {
    char c = bytes[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != mark[i]) return false;
  }
  return true;
}

// Whether an element of the page's body opens at `at` ("<p", "<body", "<h1"): a tag that begins with a letter
// and is none of those of the document's head.
bool OpensBodyElement(const std::string& bytes, size_t at) {
  size_t end = at + 1;
  while (end < bytes.size() && end - at <= 9 && std::isalnum(static_cast<unsigned char>(bytes[end]))) ++end;
  if (end == at + 1 || !std::isalpha(static_cast<unsigned char>(bytes[at + 1]))) return false;
  std::string name = bytes.substr(at + 1, end - at - 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* head : {"html", "head", "title", "meta", "link", "script", "style", "base", "noscript"})
    if (name == head) return false;
  return true;
}

// Looks through the bytes that came since the last look for the body's start and the document's end.
void ScanMarks(Transfer* t) {
  const std::string& b = *t->body;
  constexpr size_t kLongest = 11;  // "</head>", and a tag's name as far as OpensBodyElement reads it
  for (size_t at = b.find('<', t->scanned); at != std::string::npos; at = b.find('<', at + 1)) {
    if (at + kLongest > b.size()) {
      t->scanned = at;  // a mark cut at the end: looked at again with the next bytes
      return;
    }
    if (!t->bodyCome && (MarkAt(b, at, "</head>") || OpensBodyElement(b, at))) t->bodyCome = true;
    if (MarkAt(b, at, "</html")) {
      t->endAt = at + 6;
      t->endTime = Clock::now();
      t->bodyCome = true;
    }
  }
  t->scanned = b.size();
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->body->size() + n > t->maxBytes || (t->budget && !t->budget->Take(n))) {
    t->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  if (t->budget) t->taken += n;
  t->body->append(data, n);
  t->lastData = Clock::now();
  if (t->markup) ScanMarks(t);
  return n;
}

// Whether the page has come whole though its transfer goes on (see above).
bool PageHasCome(const Transfer& t, Clock::time_point now) {
  if (!t.markup || t.body->empty()) return false;
  if (t.endAt != std::string::npos) {
    if (now - t.lastData >= kQuietAfterEnd) return true;
    if (now - t.endTime >= kStreamAfterEnd && t.body->size() - t.endAt <= kLittleAfterEnd) return true;
  }
  return !t.early && t.bodyCome && now - t.lastData >= t.quietAfterBody;
}

void SplitContentType(const char* value, LoadResult* r);

// What came of a page that goes on coming, as a result of its own.
LoadResult SoFar(const Transfer& t) {
  LoadResult r;
  r.body = *t.body;
  r.finalUrl = *t.url;
  char* effective = nullptr;
  if (t.curl->EasyGetinfo(t.handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    r.finalUrl = win::Utf8ToWide(effective);
  size_t hash = t.url->find(u'#');
  if (hash != std::u16string::npos && r.finalUrl.find(u'#') == std::u16string::npos) r.finalUrl += t.url->substr(hash);
  long status = 0;
  t.curl->EasyGetinfo(t.handle, CURLINFO_RESPONSE_CODE, &status);
  r.httpStatus = status;
  char* type = nullptr;
  if (t.curl->EasyGetinfo(t.handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK) SplitContentType(type, &r);
  return r;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancel->load(std::memory_order_relaxed) || t->cookieLineOpen) return 1;
  const Clock::time_point now = Clock::now();
  if (PageHasCome(*t, now)) {
    t->settled = true;
    return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  if (t->early && !t->earlyGiven && t->markup && t->bodyCome && now - t->start >= t->quietAfterBody &&
      now - t->start >= kEarliestShown) {
    t->earlyGiven = true;
    LoadResult soFar = SoFar(*t);
    if (soFar.httpStatus < 400) (*t->early)(std::move(soFar));
  }
  return 0;
}

// What the library sends and tells. The http library of the system leaves a request's cookie line open, without
// its cookies and without the blank line that ends the request, when the request is already some 8 KiB long
// before its cookies (a long address): its server then waits for the rest of the request until the load's time
// is up. Such a request is known as it goes out, by its empty cookie line, and the transfer ends at once.
int SentHead(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_OUT) return 0;
  auto* t = static_cast<Transfer*>(user);
  if (std::string_view(data, size).find("\r\nCookie: \r\n") != std::string_view::npos) t->cookieLineOpen = true;
  return 0;
}

// The header callback: an answer's type is known with its headers, before its body.
size_t HeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.size() > 13 && MarkAt(line, 0, "content-type:")) {
    std::string value(line.substr(13));
    for (char& c : value)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    t->markup = value.find("html") != std::string::npos;
  } else if (line.size() > 5 && MarkAt(line, 0, "http/")) {
    t->markup = true;  // a new answer (after a redirect): HTML until its type says otherwise
    const size_t blank = line.find(' ');
    t->answerStatus =
        blank == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(blank + 1, 3)).c_str(), nullptr, 10);
    t->headersEnded = false;
  } else if (line == "\r\n" || line == "\n") {
    t->headersEnded = true;
  } else if (t->answerStatus >= 300 && t->answerStatus < 400 && line.size() > kMaxAddressLength &&
             MarkAt(line, 0, "location:")) {
    // An address to go on to that is longer than any loaded is refused as a typed one is, before the browser
    // asks for it or keeps it.
    std::string_view value = line.substr(9);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.remove_suffix(1);
    char* effective = nullptr;
    std::u16string base = *t->url;
    if (t->curl->EasyGetinfo(t->handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      base = win::Utf8ToWide(effective);
    if (Url::Resolve(base, win::Utf8ToWide(std::string(value))).size() > kMaxAddressLength) {
      t->addressTooLong = true;
      return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
  }
  return n;
}

void SplitContentType(const char* value, LoadResult* r) {
  if (!value) return;
  std::string v(value);
  size_t semi = v.find(';');
  std::string mime = v.substr(0, semi);
  while (!mime.empty() && (mime.back() == ' ' || mime.back() == '\t')) mime.pop_back();
  for (char& c : mime)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  r->mimeType = mime;
  while (semi != std::string::npos) {
    size_t next = v.find(';', semi + 1);
    std::string param = v.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1);
    size_t eq = param.find('=');
    if (eq != std::string::npos) {
      std::string name = param.substr(0, eq);
      std::string val = param.substr(eq + 1);
      auto trim = [](std::string& s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '"')) s.erase(0, 1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '"')) s.pop_back();
      };
      trim(name);
      trim(val);
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (name == "charset") r->charset = val;
    }
    semi = next;
  }
}

void Fail(LoadResult* r, LoadFailure failure, HRESULT status) {
  r->failure = failure;
  r->status = status;
}

}  // namespace

void HttpSession::ClearCookies() {
  // Without the library no page was ever fetched, so there is no cookie to clear.
  const CurlLibrary* curl = CurlLibrary::The();
  if (!curl) return;
  Share* share = Share::The(*curl);
  CURL* h = curl->EasyInit();
  if (!h || !share->handle) {
    if (h) curl->EasyCleanup(h);
    return;
  }
  curl->EasySetopt(h, CURLOPT_SHARE, share->handle);
  curl->EasySetopt(h, CURLOPT_COOKIEFILE, "");
  curl->EasySetopt(h, CURLOPT_COOKIELIST, "ALL");
  curl->EasyCleanup(h);
}

LoadResult HttpSession::Fetch(const LoadRequest& request, const BrowserOptions& options,
                              const std::atomic<bool>& cancel) {
  bool cookieLineOpen = false;
  LoadResult r = FetchOnce(request, options, cancel, true, &cookieLineOpen);
  // A request the library could not send whole with its cookies is sent again without them, as the library
  // means to send a request too long for them.
  if (cookieLineOpen && !cancel.load()) r = FetchOnce(request, options, cancel, false, &cookieLineOpen);
  return r;
}

LoadResult HttpSession::FetchOnce(const LoadRequest& request, const BrowserOptions& options,
                                  const std::atomic<bool>& cancel, bool cookies, bool* cookieLineOpen) {
  LoadResult r;
  r.finalUrl = request.url;
  const CurlLibrary* curl = CurlLibrary::The();
  Share* share = curl ? Share::The(*curl) : nullptr;
  CURL* h = curl ? curl->EasyInit() : nullptr;
  if (!h) {
    Fail(&r, LoadFailure::kOther, INET_E_DOWNLOAD_FAILURE);
    return r;
  }
  std::string url = Address::ForRequest(request.url);
  Transfer t{&r.body, options.maxBytes, false, &cancel, request.budget.get()};
  t.quietAfterBody = std::chrono::milliseconds(options.timeoutMs / 6);
  if (request.early) t.early = &request.early;
  t.curl = curl;
  t.handle = h;
  t.url = &request.url;
  curl_slist* headers = nullptr;
  for (const std::string& line : request.headers)
    if (!line.empty() && line.find_first_of("\r\n") == std::string::npos)
      headers = curl->SlistAppend(headers, line.c_str());

  curl->EasySetopt(h, CURLOPT_URL, url.c_str());
  curl->EasySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->EasySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");  // a page never redirects to a local file
  curl->EasySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl->EasySetopt(h, CURLOPT_MAXREDIRS, options.maxRedirects);
  curl->EasySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutMs));
  curl->EasySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeoutMs));
  curl->EasySetopt(h, CURLOPT_NOSIGNAL, 1L);
  curl->EasySetopt(h, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl->EasySetopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl->EasySetopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  curl->EasySetopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl->EasySetopt(h, CURLOPT_WRITEDATA, &t);
  curl->EasySetopt(h, CURLOPT_NOPROGRESS, 0L);
  curl->EasySetopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl->EasySetopt(h, CURLOPT_XFERINFODATA, &t);
  curl->EasySetopt(h, CURLOPT_HEADERFUNCTION, HeaderLine);
  curl->EasySetopt(h, CURLOPT_HEADERDATA, &t);
  if (share->handle) curl->EasySetopt(h, CURLOPT_SHARE, share->handle);
  if (cookies) {
    curl->EasySetopt(h, CURLOPT_COOKIEFILE, "");  // the cookie engine, with nothing read from disk
    curl->EasySetopt(h, CURLOPT_DEBUGFUNCTION, SentHead);
    curl->EasySetopt(h, CURLOPT_DEBUGDATA, &t);
    curl->EasySetopt(h, CURLOPT_VERBOSE, 1L);  // for the requests' heads, to SentHead
  }
  if (!request.proxy.empty()) curl->EasySetopt(h, CURLOPT_PROXY, request.proxy.c_str());
  if (!request.referrer.empty()) curl->EasySetopt(h, CURLOPT_REFERER, request.referrer.c_str());
  if (headers) curl->EasySetopt(h, CURLOPT_HTTPHEADER, headers);
  if (request.post) {
    curl->EasySetopt(h, CURLOPT_POST, 1L);
    curl->EasySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl->EasySetopt(h, CURLOPT_POSTFIELDS, request.body.data());
  }

  CURLcode code = curl->EasyPerform(h);
  long status = 0;
  curl->EasyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
  r.httpStatus = status;
  char* effective = nullptr;
  if (curl->EasyGetinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
    std::u16string last = win::Utf8ToWide(effective);
    size_t hash = request.url.find(u'#');
    if (hash != std::u16string::npos && last.find(u'#') == std::u16string::npos) last += request.url.substr(hash);
    r.finalUrl = last;
  }
  char* type = nullptr;
  if (curl->EasyGetinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK) SplitContentType(type, &r);

  // A page that comes without end, its body's content coming all the while, is shown as far as it came when its
  // time is up, not thrown away for an error page; and so is one whose answer broke off short of the length it
  // said it had (its server ended or closed the connection midway).
  if ((code == CURLE_OPERATION_TIMEDOUT || code == CURLE_PARTIAL_FILE) && t.markup && t.bodyCome) code = CURLE_OK;
  if (code == CURLE_ABORTED_BY_CALLBACK && t.settled) code = CURLE_OK;
  *cookieLineOpen = t.cookieLineOpen;
  // An answer that sends the browser on with a header line too long for the library to take (it says it ran out
  // of memory) is refused as one whose address to go on to is too long: that line is its address, or the address
  // cannot be told from it.
  if (code == CURLE_OUT_OF_MEMORY && !t.headersEnded && t.answerStatus >= 300 && t.answerStatus < 400)
    t.addressTooLong = true;
  if (t.addressTooLong) code = CURLE_URL_MALFORMAT;
  switch (code) {
    case CURLE_OK:
      if (status >= 400) Fail(&r, LoadFailure::kHttp, static_cast<HRESULT>(status));
      break;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      Fail(&r, t.tooLarge || code == CURLE_FILESIZE_EXCEEDED ? LoadFailure::kTooLarge : LoadFailure::kOther,
           INET_E_DOWNLOAD_FAILURE);
      break;
    case CURLE_TOO_MANY_REDIRECTS: Fail(&r, LoadFailure::kRedirects, INET_E_REDIRECT_FAILED); break;
    case CURLE_OPERATION_TIMEDOUT: Fail(&r, LoadFailure::kTimeout, INET_E_CONNECTION_TIMEOUT); break;
    case CURLE_COULDNT_CONNECT: Fail(&r, LoadFailure::kConnect, INET_E_CANNOT_CONNECT); break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: Fail(&r, LoadFailure::kNotFound, INET_E_RESOURCE_NOT_FOUND); break;
    case CURLE_UNSUPPORTED_PROTOCOL: Fail(&r, LoadFailure::kProtocol, INET_E_UNKNOWN_PROTOCOL); break;
    case CURLE_URL_MALFORMAT: Fail(&r, LoadFailure::kInvalid, INET_E_INVALID_URL); break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: Fail(&r, LoadFailure::kSecurity, INET_E_SECURITY_PROBLEM); break;
    default: Fail(&r, LoadFailure::kOther, INET_E_DOWNLOAD_FAILURE); break;
  }
  if (!r.Ok() && r.failure != LoadFailure::kHttp) {
    r.body.clear();
    if (t.budget) t.budget->Give(t.taken);
  }
  curl->SlistFreeAll(headers);
  curl->EasyCleanup(h);
  return r;
}

}  // namespace zelora::html
