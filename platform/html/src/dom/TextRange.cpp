#include "TextRange.h"

#include <algorithm>
#include <cstdint>

#include "NodeObject.h"
#include "OpaqueDispatch.h"
#include "Out.h"

namespace zelora::html {

namespace {

ZELORA_DEFINE_GUID(IID_ZeloraTextRangeImpl, "5B0E7C43-3E0D-4C8A-A7E1-2D7A3C6E9F10");

// How much further a text range builds the BODY's text when a move runs past the part built so far.
constexpr uint64_t kReadAhead = 512;

bool IsValueControl(const Tree& t, NodeId n) {
  return t.Valid(n) && t.IsElement(n) && (t.Tag(n) == kTagINPUT || t.Tag(n) == kTagTEXTAREA);
}

// "StartToEnd" ...: whether this range's start is meant, and whether the other range's start is.
bool ParseHow(std::u16string_view how, bool* mineStart, bool* otherStart) {
  std::u16string h = LowerAscii(how);
  if (h == u"starttostart") *mineStart = true, *otherStart = true;
  else if (h == u"starttoend") *mineStart = true, *otherStart = false;
  else if (h == u"endtostart") *mineStart = false, *otherStart = true;
  else if (h == u"endtoend") *mineStart = false, *otherStart = false;
  else return false;
  return true;
}

class TextRange final : public com::Implements<IHTMLTxtRange> {
 public:
  TextRange(Document* document, const RangeEnds& ends)
      : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), ends_(ends) {}

  ZELORA_HTML_OPAQUE_DISPATCH

  const RangeEnds& Ends() const { return ends_; }
  Document* Doc() const { return doc_; }

  HRESULT STDMETHODCALLTYPE get_text(BSTR* p) override {
    uint32_t s, e;
    const RenderedText& rt = Resolve(&s, &e, Extent::kSoFar);
    return OutBstr(rt.Text(s, e), p);
  }

  HRESULT STDMETHODCALLTYPE parentElement(IHTMLElement** parent) override {
    if (!parent) return E_POINTER;
    uint32_t s, e;
    const RenderedText& rt = Resolve(&s, &e);
    return doc_->Out(Parent(rt), parent);
  }

  HRESULT STDMETHODCALLTYPE duplicate(IHTMLTxtRange** out) override { return MakeTextRange(doc_, ends_, out); }

  HRESULT STDMETHODCALLTYPE collapse(VARIANT_BOOL start) override {
    if (start == VARIANT_FALSE)
      ends_.start = ends_.end;
    else
      ends_.end = ends_.start;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE select() override {
    uint32_t s, e;
    const RenderedText& rt = Resolve(&s, &e);
    NodeId parent = Parent(rt);
    uint32_t base = 0, unused = 0;
    if (!IsValueControl(doc_->tree(), ends_.container)) rt.SpanOf(parent, &base, &unused);
    doc_->SelectRange(ends_, parent, static_cast<LONG>(s - std::min(base, s)), static_cast<LONG>(e - std::min(base, e)),
                      e > s);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE moveToElementText(IHTMLElement* element) override {
    NodeId n = doc_->NodeOf(element);
    if (n == kNoNode) return E_INVALIDARG;
    if (n != ends_.container) {
      uint32_t s, e;
      if (!Resolve(&s, &e).Covers(n)) return E_INVALIDARG;
    }
    ends_.start = TextPoint{n, 0};
    ends_.end = TextPoint{n, TextPoint::kEnd};
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE expand(BSTR unit, VARIANT_BOOL* success) override {
    bool whole = EqualsNoCase(In(unit), u"textedit");
    if (whole) {
      ends_.start = TextPoint{ends_.container, 0};
      ends_.end = TextPoint{ends_.container, TextPoint::kEnd};
    }
    if (success) *success = whole ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE moveStart(BSTR unit, LONG count, LONG* actual) override {
    return Move(unit, count, actual, true);
  }
  HRESULT STDMETHODCALLTYPE moveEnd(BSTR unit, LONG count, LONG* actual) override {
    return Move(unit, count, actual, false);
  }

  HRESULT STDMETHODCALLTYPE setEndPoint(BSTR how, IHTMLTxtRange* source) override {
    bool mineStart = false, otherStart = false;
    TextRange* other = Other(source);
    if (!other || !ParseHow(In(how), &mineStart, &otherStart)) return E_INVALIDARG;
    TextPoint p = otherStart ? other->ends_.start : other->ends_.end;
    (mineStart ? ends_.start : ends_.end) = p;
    uint32_t s, e;
    const RenderedText& rt = Resolve(&s, &e);
    if (rt.Resolve(ends_.start) > rt.Resolve(ends_.end)) (mineStart ? ends_.end : ends_.start) = p;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE compareEndPoints(BSTR how, IHTMLTxtRange* source, LONG* ret) override {
    if (!ret) return E_POINTER;
    *ret = 0;
    bool mineStart = false, otherStart = false;
    TextRange* other = Other(source);
    if (!other || !ParseHow(In(how), &mineStart, &otherStart)) return E_INVALIDARG;
    uint32_t s, e;
    const RenderedText& rt = Resolve(&s, &e);
    uint32_t a = mineStart ? s : e;
    uint32_t os = rt.Resolve(other->ends_.start), oe = rt.Resolve(other->ends_.end);
    if (os > oe) oe = os;
    uint32_t b = otherStart ? os : oe;
    *ret = a < b ? -1 : a > b ? 1 : 0;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE moveToPoint(LONG x, LONG y) override {
    if (ends_.container != doc_->Body()) return E_INVALIDARG;
    uint32_t pos = 0;
    if (!doc_->layout().PositionAtPoint(x, y, &pos)) return E_INVALIDARG;
    ends_.start = ends_.end = doc_->BodyText().PointAt(pos);
    return S_OK;
  }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override {
    if (iid == IID_ZeloraTextRangeImpl) {
      AddRef();
      *ppv = this;
      return S_OK;
    }
    return E_NOINTERFACE;
  }

 private:
  TextRange* Other(IHTMLTxtRange* source) {
    TextRange* other = com::ImplementationOf<TextRange>(source, IID_ZeloraTextRangeImpl);
    if (!other || other->doc_ != doc_ || other->ends_.container != ends_.container) return nullptr;
    return other;
  }

  // How much of the BODY's text a question needs: all of it, or only as far as the ends lie when their
  // places there are settled (the start of a long page is read without building the rest).
  enum class Extent { kWhole, kSoFar };

  // The container's text now, with the ends' places (the end never before the start).
  const RenderedText& Resolve(uint32_t* s, uint32_t* e, Extent extent = Extent::kWhole) {
    const RenderedText* rt;
    Tree& t = doc_->tree();
    if (ends_.container == doc_->Body()) {
      rt = &doc_->BodyTextTo(0);
      if (extent == Extent::kWhole || !rt->Settled(ends_.start) || !rt->Settled(ends_.end)) rt = &doc_->BodyText();
    } else if (IsValueControl(t, ends_.container)) {
      local_.BuildValue(ends_.container, RenderedText::ValueOf(doc_, ends_.container));
      rt = &local_;
    } else {
      local_.Build(doc_, ends_.container, false);
      rt = &local_;
    }
    *s = rt->Resolve(ends_.start);
    *e = rt->Resolve(ends_.end);
    if (*e < *s) *e = *s;
    return *rt;
  }

  // The innermost element that holds the range's text, inside the container; the element the ends name when
  // the range covers exactly its text.
  NodeId Parent(const RenderedText& rt) {
    Tree& t = doc_->tree();
    NodeId c = ends_.container;
    if (IsValueControl(t, c)) return c;
    auto elementOf = [&](NodeId n) {
      if (n == kNoNode || !rt.Covers(n)) n = c;
      return t.IsElement(n) ? n : t[n].parent;
    };
    auto common = [&](NodeId a, NodeId b) {
      while (a != kNoNode && !t.Contains(a, b)) a = t[a].parent;
      return a == kNoNode || !t.Contains(c, a) ? c : a;
    };
    uint32_t s = rt.Resolve(ends_.start), e = std::max(s, rt.Resolve(ends_.end));
    NodeId inner = e > s ? common(elementOf(rt.NodeAt(s)), elementOf(rt.NodeAt(e - 1))) : elementOf(rt.NodeAt(s));
    if (e == s && rt.Covers(ends_.start.node)) inner = elementOf(ends_.start.node);
    NodeId named = common(elementOf(ends_.start.node), elementOf(ends_.end.node));
    uint32_t ns = 0, ne = 0;
    if (named != inner && t.Contains(named, inner) && rt.SpanOf(named, &ns, &ne) && ns == s && ne == e) return named;
    return inner;
  }

  HRESULT Move(BSTR unit, LONG count, LONG* actual, bool start) {
    if (actual) *actual = 0;
    if (!EqualsNoCase(In(unit), u"character")) return E_NOTIMPL;
    uint32_t s, e;
    const RenderedText* rt = &Resolve(&s, &e, Extent::kSoFar);
    const uint32_t from = start ? s : e;
    long moved = 0;
    uint32_t to = rt->Step(from, count, &moved);
    // On a text built only in part, the move counts as on the whole text when it ends short of the part's last
    // two code units: a CR LF pair was never cut, and the piece after the place, which names it, is there.
    while (!rt->Whole() && static_cast<uint64_t>(to) + 2 >= rt->Length()) {
      const uint64_t reach = static_cast<uint64_t>(rt->Length()) + std::max<long>(count - moved, 0) + kReadAhead;
      rt = &doc_->BodyTextTo(static_cast<uint32_t>(std::min<uint64_t>(reach, RenderedText::kWhole)));
      to = rt->Step(from, count, &moved);
    }
    TextPoint p = rt->PointAt(to);
    if (start) {
      ends_.start = p;
      if (to > e) ends_.end = p;
    } else {
      ends_.end = p;
      if (to < s) ends_.start = p;
    }
    if (actual) *actual = static_cast<LONG>(moved);
    return S_OK;
  }

  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
  RangeEnds ends_;
  RenderedText local_;  // the text of a container other than the BODY
};

class SelectionObject final : public com::Implements<IHTMLSelectionObject> {
 public:
  explicit SelectionObject(Document* document) : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document) {}

  ZELORA_HTML_OPAQUE_DISPATCH

  HRESULT STDMETHODCALLTYPE createRange(IDispatch** range) override {
    if (!range) return E_POINTER;
    *range = nullptr;
    RangeEnds ends;
    if (!doc_->SelectedRange(&ends)) {
      ends.container = doc_->Body();
      ends.start = ends.end = TextPoint{ends.container, 0};
    }
    com::ComPtr<IHTMLTxtRange> r;
    HRESULT hr = MakeTextRange(doc_, ends, r.Out());
    if (FAILED(hr)) return hr;
    *range = r.Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE empty() override {
    doc_->ClearSelection();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override {
    RangeEnds ends;
    bool text = false;
    if (doc_->SelectedRange(&ends)) {
      com::ComPtr<IHTMLTxtRange> r;
      com::ComBstr t;
      if (SUCCEEDED(MakeTextRange(doc_, ends, r.Out())) && SUCCEEDED(r->get_text(t.Out()))) text = !t.View().empty();
    }
    return OutBstr(text ? u"Text" : u"None", p);
  }

 private:
  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
};

}  // namespace

HRESULT MakeTextRange(Document* document, const RangeEnds& ends, IHTMLTxtRange** out) {
  if (!out) return E_POINTER;
  return com::CreateInstanceOf<TextRange>(nullptr, IID_IHTMLTxtRange, reinterpret_cast<void**>(out), document, ends);
}

HRESULT MakeTextRange(Document* document, NodeId container, IHTMLTxtRange** out) {
  RangeEnds ends;
  ends.container = container;
  ends.start = TextPoint{container, 0};
  ends.end = TextPoint{container, TextPoint::kEnd};
  return MakeTextRange(document, ends, out);
}

bool EndsOfRange(IHTMLTxtRange* range, RangeEnds* ends) {
  TextRange* r = com::ImplementationOf<TextRange>(range, IID_ZeloraTextRangeImpl);
  if (!r) return false;
  *ends = r->Ends();
  return true;
}

HRESULT MakeSelectionObject(Document* document, IHTMLSelectionObject** out) {
  if (!out) return E_POINTER;
  return com::CreateInstanceOf<SelectionObject>(nullptr, IID_IHTMLSelectionObject, reinterpret_cast<void**>(out),
                                                document);
}

}  // namespace zelora::html
