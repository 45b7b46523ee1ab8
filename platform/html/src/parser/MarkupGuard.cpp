#include "MarkupGuard.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace zelora::html {

namespace {

constexpr uint32_t Hash(std::string_view lower) {
  uint32_t h = 2166136261u;
  for (char c : lower) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

constexpr char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

uint32_t HashOf(const char* s, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(Lower(s[i]))) * 16777619u;
  return h;
}

constexpr uint32_t kP = Hash("p"), kLi = Hash("li"), kDd = Hash("dd"), kDt = Hash("dt"), kOption = Hash("option"),
                   kOptgroup = Hash("optgroup"), kTr = Hash("tr"), kTd = Hash("td"), kTh = Hash("th"),
                   kThead = Hash("thead"), kTbody = Hash("tbody"), kTfoot = Hash("tfoot"), kTable = Hash("table"),
                   kDl = Hash("dl"), kHtml = Hash("html"), kBody = Hash("body"), kButton = Hash("button"),
                   kSelect = Hash("select"), kSvg = Hash("svg"), kMath = Hash("math"), kA = Hash("a"),
                   kNobr = Hash("nobr"), kForm = Hash("form"), kBr = Hash("br"), kPlaintext = Hash("plaintext");

constexpr uint32_t kHeadings[] = {Hash("h1"), Hash("h2"), Hash("h3"), Hash("h4"), Hash("h5"), Hash("h6")};

// Start tags that close an open P.
constexpr uint32_t kClosesP[] = {
    Hash("address"), Hash("article"), Hash("aside"), Hash("blockquote"), Hash("center"), Hash("details"),
    Hash("dialog"), Hash("dir"), Hash("div"), Hash("dl"), Hash("fieldset"), Hash("figcaption"), Hash("figure"),
    Hash("footer"), Hash("header"), Hash("hgroup"), Hash("main"), Hash("menu"), Hash("nav"), Hash("ol"),
    Hash("p"), Hash("section"), Hash("summary"), Hash("ul"), Hash("h1"), Hash("h2"), Hash("h3"), Hash("h4"),
    Hash("h5"), Hash("h6"), Hash("pre"), Hash("listing"), Hash("form"), Hash("plaintext"), Hash("table"),
    Hash("xmp"), Hash("li"), Hash("dd"), Hash("dt"), Hash("hr")};

constexpr uint32_t kVoid[] = {Hash("area"), Hash("base"), Hash("basefont"), Hash("bgsound"), Hash("br"),
                              Hash("col"), Hash("embed"), Hash("frame"), Hash("hr"), Hash("img"), Hash("image"),
                              Hash("input"), Hash("isindex"), Hash("keygen"), Hash("link"), Hash("meta"),
                              Hash("param"), Hash("source"), Hash("track"), Hash("wbr"), Hash("menuitem")};

constexpr uint32_t kRawText[] = {Hash("script"), Hash("style"), Hash("xmp"), Hash("iframe"), Hash("noembed"),
                             Hash("noframes"), Hash("textarea"), Hash("title")};

// Tags next to which white space alone makes no text node in the DOM (the tree builder's block boundaries).
constexpr uint32_t kBoundary[] = {
    Hash("p"), Hash("div"), Hash("ul"), Hash("ol"), Hash("li"), Hash("dl"), Hash("dt"), Hash("dd"),
    Hash("table"), Hash("thead"), Hash("tbody"), Hash("tfoot"), Hash("tr"), Hash("td"), Hash("th"),
    Hash("caption"), Hash("colgroup"), Hash("col"), Hash("h1"), Hash("h2"), Hash("h3"), Hash("h4"), Hash("h5"),
    Hash("h6"), Hash("html"), Hash("head"), Hash("body"), Hash("title"), Hash("meta"), Hash("link"),
    Hash("style"), Hash("base"), Hash("br"), Hash("hr"), Hash("form"), Hash("fieldset"), Hash("legend"),
    Hash("blockquote"), Hash("address"), Hash("center"), Hash("section"), Hash("article"), Hash("aside"),
    Hash("nav"), Hash("header"), Hash("footer"), Hash("main"), Hash("figure"), Hash("figcaption"),
    Hash("details"), Hash("summary"), Hash("dialog"), Hash("menu"), Hash("dir"), Hash("noframes"),
    Hash("noscript"), Hash("option"), Hash("optgroup"), Hash("frameset"), Hash("frame"), Hash("hgroup"),
    Hash("pre"), Hash("listing"), Hash("xmp")};
constexpr uint32_t kPreformatted[] = {Hash("pre"), Hash("listing")};

// Elements that end the search for an open P, LI, DD or DT.
constexpr uint32_t kScopeEnds[] = {Hash("html"), Hash("table"), Hash("td"), Hash("th"), Hash("caption"),
                                   Hash("button"), Hash("object"), Hash("applet"), Hash("marquee"),
                                   Hash("template"), Hash("select"), Hash("svg"), Hash("math")};
constexpr uint32_t kListEnds[] = {Hash("ul"), Hash("ol"), Hash("dl"), Hash("menu"), Hash("dir"), Hash("body")};

// Start tags that close or drop open elements of their own kinds (see StartTag).
constexpr uint32_t kClosing[] = {kLi,    kDd,    kDt,    kOption, kOptgroup, kTr,   kTd,       kTh,
                                 kThead, kTbody, kTfoot, kSelect, kButton,   kA,    kNobr,     kForm,
                                 Hash("h1"), Hash("h2"), Hash("h3"), Hash("h4"), Hash("h5"), Hash("h6"),
                                 kPlaintext};
// Elements whose open ones are counted, so that most start tags need not look for one down the stack.
constexpr uint32_t kCounted[] = {kP, kA, kNobr, kSelect, kButton, kForm};

// What the pass needs to know of a tag, found by the hash of its name.
enum : uint16_t {
  kFBoundary = 1,
  kFClosesP = 2,
  kFVoid = 4,
  kFRaw = 8,
  kFHeading = 16,
  kFPre = 32,
  kFScopeEnd = 64,
  kFListEnd = 128,
  kFClosing = 256,
  kFCounted = 512,
};

class FlagTable {
 public:
  FlagTable() {
    Add(kBoundary, kFBoundary);
    Add(kClosesP, kFClosesP);
    Add(kVoid, kFVoid);
    Add(kRawText, kFRaw);
    Add(kHeadings, kFHeading);
    Add(kPreformatted, kFPre);
    Add(kScopeEnds, kFScopeEnd);
    Add(kListEnds, kFListEnd);
    Add(kClosing, kFClosing);
    Add(kCounted, kFCounted);
  }
  uint16_t Get(uint32_t h) const {
    for (uint32_t i = Home(h); slots_[i].hash; i = (i + 1) & kMask)
      if (slots_[i].hash == h) return slots_[i].flags;
    return 0;
  }

 private:
  static constexpr uint32_t kMask = 511;
  static uint32_t Home(uint32_t h) { return (h ^ (h >> 9) ^ (h >> 18)) & kMask; }
  template <size_t N>
  void Add(const uint32_t (&set)[N], uint16_t flag) {
    for (uint32_t h : set) {
      uint32_t i = Home(h);
      while (slots_[i].hash && slots_[i].hash != h) i = (i + 1) & kMask;
      slots_[i].hash = h;
      slots_[i].flags |= flag;
    }
  }
  struct Slot {
    uint32_t hash = 0;
    uint16_t flags = 0;
  };
  Slot slots_[kMask + 1];
};

const FlagTable& Flags() {
  static const FlagTable table;
  return table;
}

// What ends a name or a value inside a tag, by character: the pass reads tags a character at a time.
enum : uint8_t { kClassSpace = 1, kClassSlash = 2, kClassEnd = 4, kClassEquals = 8 };

constexpr std::array<uint8_t, 256> MakeMarkupClasses() {
  std::array<uint8_t, 256> classes{};
  for (unsigned char c : {' ', '\t', '\n', '\f', '\r'}) classes[c] = kClassSpace;
  classes['/'] = kClassSlash;
  classes['>'] = kClassEnd;
  classes['='] = kClassEquals;
  return classes;
}
constexpr std::array<uint8_t, 256> kMarkupClasses = MakeMarkupClasses();

// A tag name's bytes as they are hashed (lower case, above 0xFF for NUL so that only the bytes that end a name,
// white space, '/' and '>', are 0).
constexpr std::array<uint16_t, 256> MakeNameBytes() {
  std::array<uint16_t, 256> bytes{};
  for (unsigned c = 0; c < 256; ++c)
    bytes[c] = static_cast<uint16_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  bytes[0] = 0x100;
  for (unsigned char c : {' ', '\t', '\n', '\f', '\r', '/', '>'}) bytes[c] = 0;
  return bytes;
}
constexpr std::array<uint16_t, 256> kNameBytes = MakeNameBytes();

uint8_t MarkupClassOf(char c) { return kMarkupClasses[static_cast<unsigned char>(c)]; }
bool IsMarkupSpace(char c) { return MarkupClassOf(c) & kClassSpace; }
bool IsMarkupAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class Pass {
 public:
  Pass(std::string_view in, std::string* out) : s_(in.data()), n_(in.size()), out_(out), flags_(Flags()) {}

  bool Run() {
    size_t i = 0;
    while (i < n_) {
      if (rawHash_) {
        i = FindRawEnd(i);
        rawHash_ = 0;
        if (i >= n_) break;
      }
      const void* lt = std::memchr(s_ + i, '<', n_ - i);
      if (!lt) break;
      i = static_cast<size_t>(static_cast<const char*>(lt) - s_);
      if (i + 1 >= n_) break;
      char c = s_[i + 1];
      if (c != '/' && !IsMarkupAlpha(c)) afterTag_ = kNone;  // comments and the like keep the white space around them
      if (c == '!') {
        if (i + 3 < n_ && s_[i + 2] == '-' && s_[i + 3] == '-') {
          i = SkipComment(i + 4);
        } else {
          i = SkipTo(i + 2, '>');
        }
      } else if (c == '?') {
        i = SkipTo(i + 2, '>');
      } else if (c == '/') {
        if (i + 2 < n_ && IsMarkupAlpha(s_[i + 2])) {
          i = Tag(i, true);
        } else if (i + 2 < n_ && s_[i + 2] == '>') {
          i += 3;
        } else {
          i = SkipTo(i + 2, '>');
        }
      } else if (IsMarkupAlpha(c)) {
        i = Tag(i, false);
      } else {
        i += 1;
      }
      if (stop_) break;
    }
    if (!modified_) return false;
    out_->append(s_ + emitted_, n_ - emitted_);
    return true;
  }

 private:
  struct Open {
    uint32_t hash;
    uint16_t flags;
  };

  size_t SkipTo(size_t i, char c) {
    const void* p = i < n_ ? std::memchr(s_ + i, c, n_ - i) : nullptr;
    return p ? static_cast<size_t>(static_cast<const char*>(p) - s_) + 1 : n_;
  }

  size_t SkipComment(size_t i) {
    // "<!-->" and "<!--->" are empty comments.
    if (i < n_ && s_[i] == '>') return i + 1;
    if (i + 1 < n_ && s_[i] == '-' && s_[i + 1] == '>') return i + 2;
    while (i < n_) {
      const void* p = std::memchr(s_ + i, '-', n_ - i);
      if (!p) return n_;
      size_t d = static_cast<size_t>(static_cast<const char*>(p) - s_);
      if (d + 2 < n_ && s_[d + 1] == '-' && s_[d + 2] == '>') return d + 3;
      if (d + 3 < n_ && s_[d + 1] == '-' && s_[d + 2] == '!' && s_[d + 3] == '>') return d + 4;
      i = d + 1;
    }
    return n_;
  }

  // The start of the end tag of the raw-text element in progress, or the end of the markup.
  size_t FindRawEnd(size_t i) {
    while (i < n_) {
      const void* p = std::memchr(s_ + i, '<', n_ - i);
      if (!p) return n_;
      size_t lt = static_cast<size_t>(static_cast<const char*>(p) - s_);
      size_t e = lt + 2 + rawLength_;
      if (lt + 1 < n_ && s_[lt + 1] == '/' && e <= n_ && HashOf(s_ + lt + 2, rawLength_) == rawHash_ &&
          (e == n_ || IsMarkupSpace(s_[e]) || s_[e] == '/' || s_[e] == '>'))
        return lt;
      i = lt + 1;
    }
    return n_;
  }

  // The changed markup is about as long as the markup: room for all of it at the first change, so that a
  // large page is not copied again and again while its copy grows.
  void Emit(size_t to) {
    if (!modified_) out_->reserve(n_ + 64);
    out_->append(s_ + emitted_, to - emitted_);
  }

  void Cut(size_t from, size_t to) {
    Emit(from);
    emitted_ = to;
    modified_ = true;
  }

  void Insert(size_t at, std::string_view text) {
    Emit(at);
    out_->append(text);
    emitted_ = at;
    modified_ = true;
  }

  // A start or end tag at i ('<'); returns where scanning goes on.
  size_t Tag(size_t i, bool end) {
    size_t nameAt = i + (end ? 2 : 1);
    size_t p = nameAt;
    uint32_t h = Hash("");
    for (uint16_t b; p < n_ && (b = kNameBytes[static_cast<unsigned char>(s_[p])]) != 0; ++p)
      h = (h ^ (b & 0xFFu)) * 16777619u;
    size_t nameLength = p - nameAt;
    // White space alone between this tag and the one before, when either is a block boundary's and no
    // preformatted element is open, makes no node in the DOM: the parser need not see it.
    uint16_t flags = flags_.Get(h);
    bool boundary = flags & kFBoundary;
    if (afterTag_ != kNone && afterTag_ < i && (boundary || afterBoundary_) && pre_ == 0 && foreign_ == 0) {
      size_t k = afterTag_;
      while (k < i && IsMarkupSpace(s_[k])) ++k;
      if (k == i) Cut(afterTag_, i);
    }
    // Attributes.
    size_t count = 0, cutFrom = 0, cutTo = 0;
    bool selfClosing = false;
    while (p >= n_ || s_[p] != '>') {  // most tags end with their name
      while (p < n_ && (IsMarkupSpace(s_[p]) || (s_[p] == '/' && !(p + 1 < n_ && s_[p + 1] == '>')))) ++p;
      if (p >= n_) {
        stop_ = true;  // the markup ends inside the tag: the parser drops it
        return n_;
      }
      if (s_[p] == '/') {
        selfClosing = true;
        p += 1;
        continue;
      }
      if (s_[p] == '>') break;
      size_t attrAt = p;
      ++p;  // the first character belongs to the name, even '='
      while (p < n_ && !(MarkupClassOf(s_[p]) & (kClassSpace | kClassSlash | kClassEnd | kClassEquals))) ++p;
      size_t q = p;
      while (q < n_ && IsMarkupSpace(s_[q])) ++q;
      if (q < n_ && s_[q] == '=') {
        ++q;
        while (q < n_ && IsMarkupSpace(s_[q])) ++q;
        if (q < n_ && (s_[q] == '"' || s_[q] == '\'')) {
          const void* e = std::memchr(s_ + q + 1, s_[q], n_ - q - 1);
          if (!e) {
            stop_ = true;
            return n_;
          }
          p = static_cast<size_t>(static_cast<const char*>(e) - s_) + 1;
        } else {
          while (q < n_ && !(MarkupClassOf(s_[q]) & (kClassSpace | kClassEnd))) ++q;
          p = q;
        }
      }
      if (++count > MarkupGuard::kMaxAttributes) {
        if (count == MarkupGuard::kMaxAttributes + 1) cutFrom = attrAt;
        cutTo = p;
      }
    }
    size_t after = p + 1;  // past '>'
    if (cutTo > cutFrom) Cut(cutFrom, cutTo);
    afterTag_ = after;
    afterBoundary_ = boundary;
    if (end)
      EndTag(h);
    else
      StartTag(h, flags, nameAt, nameLength, selfClosing, after);
    return after;
  }

  // Pops the open elements down to and including index k.
  void PopTo(size_t k) {
    for (size_t j = k; j < open_.size(); ++j) {
      if (open_[j].hash == kSvg || open_[j].hash == kMath) --foreign_;
      if (open_[j].flags & kFPre) --pre_;
      if (open_[j].flags & kFCounted) --OpenCount(open_[j].hash);
    }
    open_.resize(k);
  }

  // How many elements with the hash (one of kCounted) are open.
  int& OpenCount(uint32_t h) {
    for (size_t i = 0; i < std::size(kCounted); ++i)
      if (kCounted[i] == h) return openCounts_[i];
    return openCounts_[std::size(kCounted)];
  }
  bool AnyOpen(uint32_t h) { return OpenCount(h) > 0; }

  // The index of the nearest open element with the hash, searching down until one with a stop flag; -1.
  long FindOpen(uint32_t h, uint16_t stop) const {
    for (size_t j = open_.size(); j-- > 0;) {
      if (open_[j].hash == h) return static_cast<long>(j);
      if (open_[j].flags & stop) return -1;
    }
    return -1;
  }

  long FindFirstOf(std::initializer_list<uint32_t> targets, uint32_t stop) const {
    for (size_t j = open_.size(); j-- > 0;) {
      for (uint32_t t : targets)
        if (open_[j].hash == t) return static_cast<long>(j);
      if (open_[j].hash == stop) return -1;
    }
    return -1;
  }

  void StartTag(uint32_t h, uint16_t flags, size_t nameAt, size_t nameLength, bool selfClosing, size_t after) {
    if (foreign_ > 0 && h != kSvg && h != kMath) {
      if (selfClosing) return;
    } else {
      if (flags & kFVoid) return;
      if ((flags & kFClosesP) && AnyOpen(kP)) {
        long k = FindOpen(kP, kFScopeEnd);
        if (k >= 0) PopTo(static_cast<size_t>(k));
      }
      if (!(flags & kFClosing)) {
        // Nothing else to close.
      } else if (h == kPlaintext) {
        stop_ = true;
      } else if (h == kLi) {
        long k = FindOpen(kLi, kFScopeEnd | kFListEnd);
        if (k >= 0) PopTo(static_cast<size_t>(k));
      } else if (h == kDd || h == kDt) {
        long k = FindFirstOf({kDd, kDt}, kDl);
        if (k >= 0) PopTo(static_cast<size_t>(k));
      } else if (h == kOption || h == kOptgroup) {
        if (!open_.empty() && open_.back().hash == kOption) open_.pop_back();
        if (h == kOptgroup && !open_.empty() && open_.back().hash == kOptgroup) open_.pop_back();
      } else if (h == kTr) {
        long k = FindFirstOf({kTr}, kTable);
        if (k >= 0) PopTo(static_cast<size_t>(k));
      } else if (h == kTd || h == kTh) {
        long k = FindFirstOf({kTd, kTh, kTr}, kTable);
        if (k >= 0 && open_[static_cast<size_t>(k)].hash != kTr) PopTo(static_cast<size_t>(k));
      } else if (h == kThead || h == kTbody || h == kTfoot) {
        long k = FindFirstOf({kThead, kTbody, kTfoot}, kTable);
        if (k >= 0) PopTo(static_cast<size_t>(k));
      } else if (flags & kFHeading) {
        if (!open_.empty() && (open_.back().flags & kFHeading)) open_.pop_back();
      } else if (h == kSelect || h == kButton || h == kA || h == kNobr) {
        // Nested ones close the open one.
        long k = AnyOpen(h) ? FindFirstOf({h}, kTable) : -1;
        if (k >= 0) PopTo(static_cast<size_t>(k));
      } else if (h == kForm) {
        if (AnyOpen(kForm) && FindFirstOf({kForm}, 0) >= 0) return;  // a form inside a form is dropped
      }
    }
    if (stop_) return;
    if (foreign_ == 0 && (flags & kFRaw)) {
      // Raw text: its content is skipped and its end tag closes it, so it never adds depth.
      rawHash_ = h;
      rawLength_ = nameLength;
      afterTag_ = kNone;  // the raw text is not white space between tags
      return;
    }
    if (open_.size() >= MarkupGuard::kMaxDepth) {
      // Too deep: the element is closed at once and what follows becomes its sibling.
      std::string close = "</";
      close.append(s_ + nameAt, nameLength);
      close.push_back('>');
      Insert(after, close);
      return;
    }
    open_.push_back({h, flags});
    if (flags & kFCounted) ++OpenCount(h);
    if (h == kSvg || h == kMath) ++foreign_;
    if (flags & kFPre) ++pre_;
  }

  void EndTag(uint32_t h) {
    if (h == kBr || h == kBody || h == kHtml) return;
    // Most end tags close the element opened last, and most elements change none of the counts.
    if (!open_.empty() && open_.back().hash == h && !(open_.back().flags & (kFPre | kFCounted)) && h != kSvg &&
        h != kMath) {
      open_.pop_back();
      return;
    }
    for (size_t j = open_.size(); j-- > 0;) {
      if (open_[j].hash == h) {
        PopTo(j);
        return;
      }
    }
  }

  const char* s_;
  size_t n_;
  std::string* out_;
  size_t emitted_ = 0;
  bool modified_ = false;
  bool stop_ = false;
  uint32_t rawHash_ = 0;
  size_t rawLength_ = 0;
  const FlagTable& flags_;
  int foreign_ = 0;
  int pre_ = 0;
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t afterTag_ = kNone;  // where the last tag ended
  bool afterBoundary_ = false;
  std::vector<Open> open_;
  int openCounts_[std::size(kCounted) + 1] = {};
};

}  // namespace

bool MarkupGuard::Apply(std::string_view markup, std::string* out) {
  out->clear();
  Pass pass(markup, out);
  bool changed = pass.Run();
  if (!changed) out->clear();
  return changed;
}

}  // namespace zelora::html
