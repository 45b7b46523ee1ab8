// The files of the browser control: a page's source saved or shown as text, and content the control does not
// show handed to the desktop's program for it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Address.h"
#include "BrowserCore.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/station.h"
#include "win/text.h"

namespace zelora::html {

namespace {

// Writes bytes to path through a temporary file of a name of its own beside it, so the file is whole or not
// there, made 0600 and never written through a link left at its name, and no other file of the folder is
// touched. Without `replace` a file already at the path is kept and the write fails (EEXIST).
bool WritePrivateFile(const std::string& path, std::string_view bytes, bool replace = true) {
  std::string part = path + ".XXXXXX";
  int fd = ::mkostemp(part.data(), O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  const int moved = !ok ? -1
                    : replace ? ::rename(part.c_str(), path.c_str())
                              : ::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (moved != 0) {
    const int error = errno;
    ::unlink(part.c_str());
    errno = error;
    return false;
  }
  return true;
}

// The first of "name.ext", "name-2.ext", "name-3.ext" ... that no file in `folder` has.
std::u16string FreeDownloadName(const std::string& folder, const std::u16string& name, int from = 1) {
  const size_t dot = name.rfind(u'.');
  const std::u16string stem = dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::u16string extension = stem.size() == name.size() ? u"" : name.substr(stem.size());
  for (int n = from;; ++n) {
    const std::u16string candidate = n == 1 ? name : stem + u"-" + win::Utf8ToWide(std::to_string(n)) + extension;
    struct stat st;
    if (::lstat((folder + "/" + win::WideToUtf8(candidate)).c_str(), &st) != 0) return candidate;
  }
}

// The last segment of an address's path, without its query and fragment.
std::u16string LastSegment(std::u16string_view url) {
  size_t end = url.find_first_of(u"?#");
  if (end == std::u16string_view::npos) end = url.size();
  std::u16string_view path = url.substr(0, end);
  const size_t scheme = path.find(u"://");
  size_t slash = path.find_last_of(u"/\\");
  if (scheme != std::u16string_view::npos && slash != std::u16string_view::npos && slash < scheme + 3)
    return u"";  // a bare host name has no path
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// A file name made of the address's last segment: letters, digits, '.', '-' and '_' only, not hidden.
std::u16string DownloadName(std::u16string_view url) {
  std::string decoded = Address::PercentDecode(win::WideToUtf8(LastSegment(url)));
  std::u16string name;
  for (char c : decoded) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    name.push_back(keep ? static_cast<char16_t>(c) : u'_');
  }
  while (!name.empty() && name.front() == u'.') name.erase(0, 1);
  if (name.size() > 128) name.erase(0, name.size() - 128);
  return name.empty() ? u"download" : name;
}

// Whether the address's extension is registered as not browsed in place (a program id's BrowserFlags 8).
bool RegisteredNotInPlace(std::u16string_view url) {
  const std::u16string segment = LastSegment(url);
  const size_t dot = segment.rfind(u'.');
  if (dot == std::u16string::npos || dot + 1 == segment.size()) return false;
  const std::string extension = "." + win::WideToUtf8(segment.substr(dot + 1));
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char progId[256] = {};
  DWORD size = sizeof progId - 1, type = 0;
  const LONG got = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(progId), &size);
  RegCloseKey(key);
  if (got != ERROR_SUCCESS || type != REG_SZ || progId[0] == 0) return false;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, progId, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD flags = 0;
  size = sizeof flags;
  const LONG read = RegQueryValueExA(key, "BrowserFlags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_DWORD && (flags & 8) != 0;
}

}  // namespace

bool BrowserCore::ShownInPlace(const LoadResult& page) {
  const std::string& type = page.mimeType;
  const bool shown = type.empty() || type.compare(0, 5, "text/") == 0 || type == "application/xhtml+xml" ||
                     type.compare(0, 6, "image/") == 0;
  return shown && !RegisteredNotInPlace(page.finalUrl);
}

void BrowserCore::HandOut(const std::shared_ptr<Navigation>& nav, const LoadResult& page) {
  auto self = shared_from_this();
  std::shared_ptr<Frame> frame = nav->frame.lock();
  // Only what the user or a page asked for at the top of a load is offered; a frame's content is left out.
  const bool offered = frame && nav->round && frame == nav->round->root.lock();
  EndNavigation(nav);
  if (!offered || shutdown_ || !ui.confirmOpen) return;
  // An earlier download of the same name is kept: this one gets a name of its own, which the question says.
  const std::string folder = station::DataDir() + "/downloads";
  std::u16string name = FreeDownloadName(folder, DownloadName(page.finalUrl));
  if (!ui.confirmOpen(page.finalUrl, name) || shutdown_) return;
  if (!station::EnsureDir(folder)) return;
  std::string path = folder + "/" + win::WideToUtf8(name);
  for (int n = 2; !WritePrivateFile(path, page.body, false); ++n) {
    if (errno != EEXIST || n > 1000) return;
    name = FreeDownloadName(folder, DownloadName(page.finalUrl), n);  // taken meanwhile by another download
    path = folder + "/" + win::WideToUtf8(name);
  }
  ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

HRESULT BrowserCore::SaveSource(const Frame& frame, std::u16string path, bool mayAsk, bool* done) {
  *done = false;
  if (!frame.source) return E_FAIL;
  if (path.empty()) {
    if (!mayAsk || !ui.chooseSaveFile) return E_FAIL;
    std::u16string name = DownloadName(frame.url);
    if (name.find(u'.') == std::u16string::npos) name += u".html";
    if (!ui.chooseSaveFile(name, &path) || path.empty()) return S_OK;  // cancelled: nothing done, no failure
  }
  std::string bytes;
  if (!frame.source->Read(&bytes) || !WritePrivateFile(win::WideToUtf8(path), bytes)) return E_FAIL;
  *done = true;
  return S_OK;
}

std::string BrowserCore::SourceCopyPath() { return station::DataDir() + "/source.txt"; }

HRESULT BrowserCore::ViewSource(const Frame& frame) {
  if (!frame.source || !top_ || !station::EnsureDir(station::DataDir())) return E_FAIL;
  const std::string path = SourceCopyPath();
  std::string bytes;
  if (!frame.source->Read(&bytes) || !WritePrivateFile(path, bytes)) return E_FAIL;
  NavigateArgs args;
  args.url = Address::FileUrlOfPath(path);
  return Navigate(top_, std::move(args));
}

}  // namespace zelora::html
