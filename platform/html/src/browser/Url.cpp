#include "Url.h"

#include <cstring>
#include <vector>

namespace zelora::html {

namespace {

bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsSchemeChar(char16_t c) {
  return IsAlpha(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}
bool IsBlank(char16_t c) { return c <= 0x20; }

std::u16string Clean(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  std::u16string r;
  r.reserve(e - b);
  for (size_t i = b; i < e; ++i)
    if (s[i] != u'\t' && s[i] != u'\n' && s[i] != u'\r') r.push_back(s[i]);
  return r;
}

bool IsSpecial(std::u16string_view scheme) {
  return scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"file";
}

std::u16string RemoveDotSegments(std::u16string_view path) {
  std::vector<std::u16string_view> out;
  bool absolute = !path.empty() && path[0] == u'/';
  size_t i = absolute ? 1 : 0;
  bool trailingSlash = false;
  while (i <= path.size()) {
    size_t slash = path.find(u'/', i);
    std::u16string_view seg = path.substr(i, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - i);
    bool last = slash == std::u16string_view::npos;
    if (seg == u".") {
      trailingSlash = last;
    } else if (seg == u"..") {
      if (!out.empty()) out.pop_back();
      trailingSlash = last;
    } else {
      out.push_back(seg);
      trailingSlash = false;
    }
    if (last) break;
    i = slash + 1;
  }
  std::u16string r;
  if (absolute) r.push_back(u'/');
  for (size_t k = 0; k < out.size(); ++k) {
    if (k) r.push_back(u'/');
    r.append(out[k]);
  }
  if (trailingSlash && (r.empty() || r.back() != u'/')) r.push_back(u'/');
  return r;
}

// Whether a path has a "." or ".." segment (else removing the dot segments leaves it as it is).
bool HasDotSegment(std::u16string_view path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != u'.' || (i > 0 && path[i - 1] != u'/')) continue;
    size_t end = i + 1;
    if (end < path.size() && path[end] == u'.') ++end;
    if (end == path.size() || path[end] == u'/') return true;
  }
  return false;
}

// A base split once, with what the common references resolve against: a page resolves all its links against
// the same one.
struct ParsedBase {
  std::u16string text;  // as given
  Url::Parts parts;
  bool hierarchical = false;
  std::u16string origin;     // "scheme:", and "//authority" when it has one
  std::u16string directory;  // what a relative path is put after: the base's path up to its last '/'
  std::u16string self;       // the base without its fragment, which a fragment or an empty reference gives
  bool directoryDots = false;  // the directory has a "." or ".." segment

  void Take(std::u16string_view base) {
    text.assign(base);
    parts = Url::Split(base);
    hierarchical = !parts.scheme.empty() && (parts.hasAuthority || (!parts.path.empty() && parts.path[0] == u'/'));
    origin = parts.scheme + u":";
    if (parts.hasAuthority) origin += u"//" + parts.authority;
    if (parts.hasAuthority && parts.path.empty()) {
      directory.assign(1, u'/');
    } else {
      const size_t slash = parts.path.rfind(u'/');
      directory = slash == std::u16string::npos ? std::u16string() : parts.path.substr(0, slash + 1);
    }
    directoryDots = HasDotSegment(directory);
    self = origin + (parts.hasAuthority && parts.path.empty() ? u"/" : parts.path);
    if (parts.hasQuery) self += u"?" + parts.query;
  }
};

// The common references against a hierarchical base, answered without splitting them: a path relative to the
// base's folder or to its host's root, a query or a fragment alone, or nothing; clean of blanks and '\', with no
// scheme and no authority. False for any other, which the whole resolution answers.
bool ResolveCommon(const ParsedBase& base, std::u16string_view ref, std::u16string* out) {
  if (!base.hierarchical) return false;
  size_t pathEnd = ref.size();
  for (size_t i = 0; i < ref.size(); ++i) {
    const char16_t c = ref[i];
    if (c <= 0x20 || c == u'\\') return false;
    if (pathEnd == ref.size() && (c == u'?' || c == u'#')) pathEnd = i;
  }
  if (!ref.empty() && IsAlpha(ref[0])) {  // a scheme?
    size_t j = 1;
    while (j < ref.size() && IsSchemeChar(ref[j])) ++j;
    if (j < ref.size() && ref[j] == u':') return false;
  }
  if (pathEnd == 0) {  // nothing, a query or a fragment: the base's path
    if (ref.empty() || ref[0] == u'#') {
      out->reserve(base.self.size() + ref.size());
      out->assign(base.self).append(ref);
    } else {
      const std::u16string& path = base.parts.path;
      const bool root = base.parts.hasAuthority && path.empty();
      out->reserve(base.origin.size() + path.size() + 1 + ref.size());
      out->assign(base.origin);
      if (root)
        out->push_back(u'/');
      else
        out->append(path);
      out->append(ref);
    }
    return true;
  }
  const std::u16string_view refPath = ref.substr(0, pathEnd);
  if (refPath.size() >= 2 && refPath[0] == u'/' && refPath[1] == u'/') return false;  // an authority
  // The directory ends with '/' (or is empty), so a dot segment of the two together is one of either.
  const bool rooted = refPath[0] == u'/';
  if (!HasDotSegment(refPath) && (rooted || !base.directoryDots)) {
    // Nothing to remove: the address is the reference after the base's origin and, for a relative path, its
    // directory.
    out->reserve(base.origin.size() + (rooted ? 0 : base.directory.size()) + ref.size());
    out->assign(base.origin);
    if (!rooted) out->append(base.directory);
    out->append(ref);
    return true;
  }
  std::u16string path;
  if (rooted) {
    path.assign(refPath);
  } else {
    path.reserve(base.directory.size() + refPath.size());
    path.assign(base.directory).append(refPath);
  }
  path = RemoveDotSegments(path);
  if (base.parts.hasAuthority && path.empty()) path.assign(1, u'/');
  out->reserve(base.origin.size() + path.size() + ref.size() - pathEnd);
  out->assign(base.origin).append(path).append(ref.substr(pathEnd));
  return true;
}

}  // namespace

Url::Parts Url::Split(std::u16string_view in) {
  Parts p;
  std::u16string url = Clean(in);
  std::u16string_view s = url;
  size_t i = 0;
  if (!s.empty() && IsAlpha(s[0])) {
    size_t j = 1;
    while (j < s.size() && IsSchemeChar(s[j])) ++j;
    if (j < s.size() && s[j] == u':') {
      for (size_t k = 0; k < j; ++k) {
        char16_t c = s[k];
        p.scheme.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
      }
      i = j + 1;
    }
  }
  std::u16string rest(s.substr(i));
  if (IsSpecial(p.scheme))
    for (char16_t& c : rest)
      if (c == u'\\') c = u'/';
  std::u16string_view r = rest;
  size_t hashAt = r.find(u'#');
  if (hashAt != std::u16string_view::npos) {
    p.hasFragment = true;
    p.fragment = std::u16string(r.substr(hashAt + 1));
    r = r.substr(0, hashAt);
  }
  size_t queryAt = r.find(u'?');
  if (queryAt != std::u16string_view::npos) {
    p.hasQuery = true;
    p.query = std::u16string(r.substr(queryAt + 1));
    r = r.substr(0, queryAt);
  }
  if (r.size() >= 2 && r[0] == u'/' && r[1] == u'/') {
    p.hasAuthority = true;
    size_t end = r.find(u'/', 2);
    p.authority = std::u16string(r.substr(2, end == std::u16string_view::npos ? std::u16string_view::npos : end - 2));
    r = end == std::u16string_view::npos ? std::u16string_view() : r.substr(end);
    std::u16string_view host = p.authority;
    size_t at = host.rfind(u'@');
    if (at != std::u16string_view::npos) host = host.substr(at + 1);
    p.host = std::u16string(host);
    size_t colon = host.rfind(u':');
    size_t bracket = host.rfind(u']');
    if (colon != std::u16string_view::npos && (bracket == std::u16string_view::npos || colon > bracket)) {
      p.hostname = std::u16string(host.substr(0, colon));
      p.port = std::u16string(host.substr(colon + 1));
    } else {
      p.hostname = std::u16string(host);
    }
  }
  p.path = std::u16string(r);
  return p;
}

std::u16string Url::Join(const Parts& p) {
  std::u16string r;
  if (!p.scheme.empty()) {
    r = p.scheme;
    r.push_back(u':');
  }
  if (p.hasAuthority) {
    r.append(u"//");
    r.append(p.authority);
  }
  r.append(p.path);
  if (p.hasQuery) {
    r.push_back(u'?');
    r.append(p.query);
  }
  if (p.hasFragment) {
    r.push_back(u'#');
    r.append(p.fragment);
  }
  return r;
}

std::u16string Url::WithoutUserInfo(std::u16string_view url) {
  Parts parts = Split(url);
  if (!parts.hasAuthority || parts.authority == parts.host) return std::u16string(url);
  parts.authority = parts.host;
  return Join(parts);
}

std::u16string Url::Resolve(std::u16string_view baseIn, std::u16string_view refIn) {
  // A page resolves all its links against the same base: it is kept from the last call.
  thread_local ParsedBase last;
  if (last.text.empty() || last.text.size() != baseIn.size() ||
      std::memcmp(last.text.data(), baseIn.data(), baseIn.size() * sizeof(char16_t)) != 0)
    last.Take(baseIn);
  std::u16string common;
  if (ResolveCommon(last, refIn, &common)) return common;
  Parts ref = Split(refIn);
  const Parts& base = last.parts;
  Parts t;
  if (!ref.scheme.empty() && !(ref.scheme == base.scheme && IsSpecial(ref.scheme) && !ref.hasAuthority &&
                               (ref.path.empty() || ref.path[0] != u'/') && base.hasAuthority)) {
    t = ref;
    if (t.hasAuthority || (!t.path.empty() && t.path[0] == u'/')) t.path = RemoveDotSegments(t.path);
    return Join(t);
  }
  if (base.scheme.empty()) return Clean(refIn);
  bool hierarchical = base.hasAuthority || (!base.path.empty() && base.path[0] == u'/');
  if (!hierarchical) {
    // about:blank, javascript: ...: only a fragment can be added.
    if (!ref.hasAuthority && ref.path.empty() && !ref.hasQuery) {
      t = base;
      if (ref.hasFragment) {
        t.hasFragment = true;
        t.fragment = ref.fragment;
      }
      return Join(t);
    }
    return Clean(refIn);
  }
  t.scheme = base.scheme;
  if (ref.hasAuthority) {
    t.hasAuthority = true;
    t.authority = ref.authority;
    t.path = RemoveDotSegments(ref.path);
    t.hasQuery = ref.hasQuery;
    t.query = ref.query;
  } else {
    t.hasAuthority = base.hasAuthority;
    t.authority = base.authority;
    if (ref.path.empty()) {
      t.path = base.path;
      t.hasQuery = ref.hasQuery || base.hasQuery;
      t.query = ref.hasQuery ? ref.query : base.query;
    } else {
      if (ref.path[0] == u'/') {
        t.path = RemoveDotSegments(ref.path);
      } else {
        std::u16string merged;
        if (base.hasAuthority && base.path.empty()) {
          merged = u"/" + ref.path;
        } else {
          size_t slash = base.path.rfind(u'/');
          merged = slash == std::u16string::npos ? ref.path : base.path.substr(0, slash + 1) + ref.path;
        }
        t.path = RemoveDotSegments(merged);
      }
      t.hasQuery = ref.hasQuery;
      t.query = ref.query;
    }
  }
  t.hasFragment = ref.hasFragment;
  t.fragment = ref.fragment;
  if (t.hasAuthority && t.path.empty()) t.path.assign(1, u'/');
  return Join(t);
}

std::u16string Url::Hash(std::u16string_view url) {
  Parts p = Split(url);
  if (!p.hasFragment || p.fragment.empty()) return {};
  return u"#" + p.fragment;
}

}  // namespace zelora::html
