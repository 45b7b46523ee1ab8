#include "Origin.h"

#include <vector>

#include "Address.h"
#include "Document.h"
#include "Url.h"
#include "win/text.h"

namespace zelora::html {

namespace {

// A local path with its "." and ".." segments taken out (".." above the root stays at the root). A backslash
// parts segments as '/' does, since the window layer opens the file so: "..%5C" in an address climbs a folder too.
std::string PlainPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  std::vector<std::string> segments;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string segment = path.substr(i, slash - i);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(std::move(segment));
    }
    i = slash + 1;
  }
  std::string out;
  for (const std::string& s : segments) out += "/" + s;
  return out.empty() ? "/" : out;
}

}  // namespace

std::u16string Origin::Of(std::u16string_view url) {
  const std::u16string scheme = Address::Scheme(url);
  if (scheme == u"file") {
    std::string path;
    if (!Address::PathOfFileUrl(Address::WithoutFragment(url), &path)) return {};
    return u"file://" + win::Utf8ToWide(PlainPath(path));
  }
  if (scheme != u"http" && scheme != u"https") return {};
  Url::Parts p = Url::Split(url);
  if (!p.hasAuthority || p.hostname.empty()) return {};
  std::u16string host = p.hostname;
  for (char16_t& c : host)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  std::u16string port = p.port.empty() ? (scheme == u"https" ? u"443" : u"80") : p.port;
  return scheme + u"://" + host + u":" + port;
}

std::u16string Origin::OfDocument(Document* document) {
  for (Document* d = document; d; d = d->ParentDocument()) {
    if (Address::Scheme(d->Address()) != u"about") return Of(d->Address());
  }
  return {};
}

bool Origin::Same(Document* a, Document* b) { return a == b || Same(OfDocument(a), OfDocument(b)); }

bool Origin::InFolderOf(std::u16string_view url, std::u16string_view page) {
  std::string file, folder;
  if (!Address::PathOfFileUrl(Address::WithoutFragment(url), &file) ||
      !Address::PathOfFileUrl(Address::WithoutFragment(page), &folder)) {
    return false;
  }
  file = PlainPath(file);
  folder = PlainPath(folder);
  folder.erase(folder.find_last_of('/') + 1);  // the page's folder, with its slash
  return file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0;
}

}  // namespace zelora::html
