#include "Loader.h"

#include <sys/stat.h>

#include "Address.h"
#include "HttpSession.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/text.h"

namespace zelora::html {

namespace {

constexpr size_t kWorkers = 4;

std::string MimeOfPath(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "text/html";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (ext == "txt" || ext == "text" || ext == "log") return "text/plain";
  if (ext == "css") return "text/css";
  if (ext == "gif") return "image/gif";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "bmp") return "image/bmp";
  return "text/html";
}

LoadResult FetchFile(const LoadRequest& request, const BrowserOptions& options, const std::atomic<bool>& cancel) {
  LoadResult r;
  r.finalUrl = request.url;
  std::string path;
  if (!Address::PathOfFileUrl(request.url, &path)) {
    r.failure = LoadFailure::kNotFound;
    r.status = INET_E_RESOURCE_NOT_FOUND;
    return r;
  }
  r.mimeType = MimeOfPath(path);
  // Only regular files: a folder, a device or a pipe is not a page (and a pipe would never end).
  std::string real = win::MapPath(path, win::PathUse::kRead);
  struct stat st {};
  if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    r.failure = LoadFailure::kNotFound;
    r.status = INET_E_RESOURCE_NOT_FOUND;
    return r;
  }
  if (static_cast<unsigned long long>(st.st_size) > options.maxBytes ||
      (request.budget && static_cast<unsigned long long>(st.st_size) > request.budget->Left())) {
    r.failure = LoadFailure::kTooLarge;
    r.status = INET_E_DOWNLOAD_FAILURE;
    return r;
  }
  std::u16string wide = win::Utf8ToWide(path);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    r.failure = LoadFailure::kNotFound;
    r.status = INET_E_RESOURCE_NOT_FOUND;
    return r;
  }
  // The whole file in one block of its size (a file that grows while it is read grows the block).
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && static_cast<uint64_t>(size.QuadPart) <= options.maxBytes)
    r.body.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    if (cancel.load(std::memory_order_relaxed)) break;
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      r.failure = LoadFailure::kOther;
      r.status = INET_E_DOWNLOAD_FAILURE;
      break;
    }
    if (got == 0) break;
    if (r.body.size() + got > options.maxBytes || (request.budget && !request.budget->Take(got))) {
      r.failure = LoadFailure::kTooLarge;
      r.status = INET_E_DOWNLOAD_FAILURE;
      break;
    }
    r.body.append(buffer, got);
  }
  CloseHandle(file);
  if (!r.Ok()) {
    if (request.budget) request.budget->Give(r.body.size());
    r.body.clear();
  }
  return r;
}

}  // namespace

LoadResult Loader::Fetch(const LoadRequest& request, const BrowserOptions& options, const std::atomic<bool>& cancel) {
  std::u16string scheme = Address::Scheme(request.url);
  if (scheme == u"about") {
    LoadResult r;
    r.finalUrl = request.url;
    r.mimeType = "text/html";
    return r;
  }
  if (scheme == u"file") return FetchFile(request, options, cancel);
  if (scheme == u"http" || scheme == u"https") return HttpSession::Fetch(request, options, cancel);
  LoadResult r;
  r.finalUrl = request.url;
  r.failure = scheme.empty() ? LoadFailure::kInvalid : LoadFailure::kProtocol;
  r.status = scheme.empty() ? INET_E_INVALID_URL : INET_E_UNKNOWN_PROTOCOL;
  return r;
}

Loader::Loader(const BrowserOptions& options) : options_(options) {}

Loader::~Loader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
    for (auto& [id, flag] : running_) flag->store(true);
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

uint64_t Loader::Start(LoadRequest request, Done done) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t id = ++next_;
  queue_.push_back(Job{id, std::move(request), std::move(done), std::make_shared<std::atomic<bool>>(false)});
  if (idle_ == 0 && workers_.size() < kWorkers) workers_.emplace_back([this] { Work(); });
  wake_.notify_one();
  return id;
}

void Loader::Cancel(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it)
    if (it->id == id) {
      queue_.erase(it);
      return;
    }
  auto r = running_.find(id);
  if (r != running_.end()) r->second->store(true);
}

void Loader::CancelAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  for (auto& [id, flag] : running_) flag->store(true);
}

void Loader::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    running_[job.id] = job.cancel;
    lock.unlock();
    LoadResult result = Fetch(job.request, options_, *job.cancel);
    bool cancelled = job.cancel->load();
    if (!cancelled) job.done(std::move(result));
    lock.lock();
    running_.erase(job.id);
  }
}

}  // namespace zelora::html
