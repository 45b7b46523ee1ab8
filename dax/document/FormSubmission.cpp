#include "dax/document/FormSubmission.h"

#include "dax/com/OrvDaxLib.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/nodes/NodeFORM.h"
#include "html/document.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

constexpr long kFormNotEntry = 100;

// The length of the address's scheme with its ':' ("http:" gives 5), 0 when it has none.
size_t SchemeLength(std::u16string_view url) {
  if (url.empty() || !((url[0] >= u'a' && url[0] <= u'z') || (url[0] >= u'A' && url[0] <= u'Z'))) return 0;
  for (size_t i = 1; i < url.size(); ++i) {
    const char16_t c = url[i];
    if (c == u':') return i + 1;
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                    c == u'-' || c == u'.';
    if (!ok) return 0;
  }
  return 0;
}

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && std::u16string_view(CDaxString::kBlankSet).find(s.front()) != std::u16string_view::npos)
    s.remove_prefix(1);
  while (!s.empty() && std::u16string_view(CDaxString::kBlankSet).find(s.back()) != std::u16string_view::npos)
    s.remove_suffix(1);
  return s;
}

// An absolute address cut into its scheme with "://authority" (or the scheme alone), its path and the rest
// (query and fragment).
struct Parts {
  std::u16string origin;
  std::u16string path;
  std::u16string rest;
};

Parts SplitAbsolute(std::u16string_view url) {
  Parts parts;
  const size_t scheme = SchemeLength(url);
  size_t at = scheme;
  if (url.substr(at, 2) == u"//") {
    const size_t end = url.find_first_of(u"/?#", at + 2);
    at = end == std::u16string_view::npos ? url.size() : end;
  }
  parts.origin = std::u16string(url.substr(0, at));
  const size_t restAt = url.find_first_of(u"?#", at);
  parts.path = std::u16string(url.substr(at, restAt == std::u16string_view::npos ? url.npos : restAt - at));
  if (restAt != std::u16string_view::npos) parts.rest = std::u16string(url.substr(restAt));
  return parts;
}

// The path without "." and ".." segments.
std::u16string RemoveDots(std::u16string_view path) {
  std::u16string out;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find(u'/', i + 1);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view segment = path.substr(i, end - i);  // with its leading '/'
    if (segment == u"/." || segment == u"/./") {
      if (end == path.size()) out += u'/';
    } else if (segment == u"/..") {
      const size_t cut = out.rfind(u'/');
      out.erase(cut == std::u16string::npos ? 0 : cut);
      if (end == path.size()) out += u'/';
    } else {
      out += segment;
    }
    i = end;
  }
  return out;
}

// A reference resolved against an absolute base address.
std::u16string Resolve(std::u16string_view base, std::u16string_view reference) {
  if (SchemeLength(reference) > 0) return std::u16string(reference);
  std::u16string ref(reference);
  for (char16_t& c : ref)
    if (c == u'\\') c = u'/';
  const Parts b = SplitAbsolute(base);
  if (ref.rfind(u"//", 0) == 0) return b.origin.substr(0, SchemeLength(b.origin)) + ref;
  const size_t fragmentAt = b.rest.find(u'#');
  const std::u16string withoutFragment = b.origin + b.path + b.rest.substr(0, fragmentAt);
  if (ref.empty()) return withoutFragment;
  if (ref[0] == u'#') return withoutFragment + ref;
  if (ref[0] == u'?') return b.origin + b.path + ref;
  const size_t restAt = ref.find_first_of(u"?#");
  const std::u16string refPath = ref.substr(0, restAt);
  const std::u16string refRest = restAt == std::u16string::npos ? std::u16string() : ref.substr(restAt);
  std::u16string merged;
  if (!refPath.empty() && refPath[0] == u'/') {
    merged = refPath;
  } else {
    const bool hasAuthority = b.origin.size() > SchemeLength(b.origin);
    if (hasAuthority && b.path.empty()) {
      merged = u"/" + refPath;
    } else {
      const size_t slash = b.path.rfind(u'/');
      merged = (slash == std::u16string::npos ? std::u16string() : b.path.substr(0, slash + 1)) + refPath;
    }
  }
  return b.origin + (merged.empty() || merged[0] != u'/' ? merged : RemoveDots(merged)) + refRest;
}

// The field without line feeds: the definition string keeps one field a line.
CDaxString OneLine(const CDaxString& field) {
  std::u16string text(field.View());
  for (char16_t& c : text)
    if (c == u'\n') c = u' ';
  return CDaxString(text);
}

std::u16string Attribute(const CDaxString& value) { return CFormSubmission::EscapeHtml(value.View()); }

template <class I>
ComPtr<I> As(IUnknown* unknown) {
  ComPtr<I> out;
  if (!unknown || FAILED(unknown->QueryInterface(out.Out())) || !out) DAX_THROW_HERE();
  return out;
}

template <class I, class T>
CDaxString Text(I* element, HRESULT (STDMETHODCALLTYPE I::*get)(T*)) {
  ComBstr value;
  if (FAILED((element->*get)(value.Out()))) DAX_THROW_HERE();
  return CDaxString(value.View());
}

template <class I>
bool Flag(I* element, HRESULT (STDMETHODCALLTYPE I::*get)(VARIANT_BOOL*)) {
  VARIANT_BOOL value = VARIANT_FALSE;
  if (FAILED((element->*get)(&value))) DAX_THROW_HERE();
  return value == VARIANT_TRUE;
}

}  // namespace

CFormSubmission::CFormSubmission(const CFormSubmission& other)
    : title_(other.title_),
      method_(other.method_),
      action_(other.action_),
      enctype_(other.enctype_),
      entryPrefix_(other.entryPrefix_),
      entrySuffix_(other.entrySuffix_),
      otherControls_(other.otherControls_) {}  // a copy is a new object: it starts at its own count

CFormSubmission& CFormSubmission::operator=(const CFormSubmission& other) {
  title_ = other.title_;
  method_ = other.method_;
  action_ = other.action_;
  enctype_ = other.enctype_;
  entryPrefix_ = other.entryPrefix_;
  entrySuffix_ = other.entrySuffix_;
  otherControls_ = other.otherControls_;
  return *this;
}

ULONG CFormSubmission::Release() {
  const long left = --refCount_;
  if (left <= 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

HRESULT CFormSubmission::InternalQueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_FormSubmissionPrivate) {
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

std::u16string CFormSubmission::EscapeHtml(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// ---- The definition string -----------------------------------------------------------------------------------

CDaxString CFormSubmission::GetStringRepresentation() const {
  CDaxString text;
  for (const CDaxString* field : {&title_, &action_, &method_, &enctype_, &entryPrefix_, &entrySuffix_}) {
    text += OneLine(*field);
    text += CDaxString(u"\n");
  }
  text += otherControls_;
  return text;
}

void CFormSubmission::SetStringRepresentation(const CDaxString& definition) {
  std::u16string_view rest = definition.View();
  for (CDaxString* field : {&title_, &action_, &method_, &enctype_, &entryPrefix_, &entrySuffix_}) {
    const size_t at = rest.find(u'\n');
    if (at == std::u16string_view::npos) {
      *field = CDaxString();
      continue;
    }
    *field = CDaxString(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  otherControls_ = CDaxString(rest);
}

// ---- Capture ----------------------------------------------------------------------------------------------

void CFormSubmission::BuildFromEntry(const CNodeSelector& position) {
  CZelDom* dom = position.GetDocument();
  if (!dom || !position.GetNode()) DAX_THROW_HERE();
  title_ = Text(dom->GetHTMLDocument(), &IHTMLDocument2::get_title);
  ComPtr<IHTMLFormElement> form;
  const long tag = position.GetTagEnum();
  if (tag == DAX_INPUT) {
    ComPtr<IHTMLInputElement> input = As<IHTMLInputElement>(position.GetNode());
    const CDaxString type = Text(input.Get(), &IHTMLInputElement::get_type);
    const bool disabled = Flag(input.Get(), &IHTMLInputElement::get_disabled);
    const bool readOnly = Flag(input.Get(), &IHTMLInputElement::get_readOnly);
    const CDaxString name = Text(input.Get(), &IHTMLInputElement::get_name);
    if (!(type == u"text") || disabled || readOnly || name.GetLength() == 0) throw CDomException(kFormNotEntry);
    entryPrefix_ = CDaxString(u"<INPUT type='text' value='");
    entrySuffix_ = CDaxString(u"' name='" + Attribute(name) + u"'>");
    if (FAILED(input->get_form(form.Out()))) DAX_THROW_HERE();
  } else if (tag == DAX_TEXTAREA) {
    ComPtr<IHTMLTextAreaElement> area = As<IHTMLTextAreaElement>(position.GetNode());
    const bool disabled = Flag(area.Get(), &IHTMLTextAreaElement::get_disabled);
    const bool readOnly = Flag(area.Get(), &IHTMLTextAreaElement::get_readOnly);
    const CDaxString name = Text(area.Get(), &IHTMLTextAreaElement::get_name);
    if (disabled || readOnly || name.GetLength() == 0) throw CDomException(kFormNotEntry);
    entryPrefix_ = CDaxString(u"<TEXTAREA name='" + Attribute(name) + u"'>");
    entrySuffix_ = CDaxString(u"</TEXTAREA>");
    if (FAILED(area->get_form(form.Out()))) DAX_THROW_HERE();
  } else {
    throw CDomException(kFormNotEntry);
  }
  // A field outside every form cannot be submitted: it is no entry field either.
  if (!form) throw CDomException(kFormNotEntry);
  ResolveAction(dom, form);
  ComBstr method, encoding;
  method_ = SUCCEEDED(form->get_method(method.Out())) ? CDaxString(method.View()) : CDaxString();
  enctype_ = SUCCEEDED(form->get_encoding(encoding.Out())) ? CDaxString(encoding.View()) : CDaxString();
  CNodeSelector formPosition(dom, As<IHTMLDOMNode>(form.Get()));
  formPosition.BuildAncestorStack();
  CNodeSelector entry(position);
  entry.SetAtEnd(/*atEnd=*/false);

  std::u16string others;
  for (const char16_t* tagName : {u"INPUT", u"SELECT", u"TEXTAREA"}) {
    ComPtr<IHTMLElementCollection> items;
    LONG count = 0;
    if (FAILED(dom->GetHTMLDocument3()->getElementsByTagName(ComBstr(tagName), items.Out())) || !items ||
        FAILED(items->get_length(&count)))
      DAX_THROW_HERE();
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IDispatch> item;
      if (FAILED(items->item(ComVariant(static_cast<LONG>(i)), ComVariant(), item.Out())) || !item) DAX_THROW_HERE();
      CNodeSelector element(dom, As<IHTMLDOMNode>(item.Get()));
      element.BuildAncestorStack();
      if (!CNodeFORM::ContainsControl(formPosition, element) || element.IsEqual(entry)) continue;
      if (tagName[0] == u'I') {
        ComPtr<IHTMLInputElement> input = As<IHTMLInputElement>(item.Get());
        const CDaxString name = Text(input.Get(), &IHTMLInputElement::get_name);
        if (Flag(input.Get(), &IHTMLInputElement::get_disabled) || name.GetLength() == 0) continue;
        const std::u16string type = CNodeINPUT::LowerCase(Text(input.Get(), &IHTMLInputElement::get_type).View());
        if (type == u"button" || type == u"reset" || type == u"submit" || type == u"image") continue;
        // A password is never stored: the field is captured empty.
        const CDaxString value =
            type == u"password" ? CDaxString() : Text(input.Get(), &IHTMLInputElement::get_value);
        std::u16string markup = u"<INPUT name='" + Attribute(name) + u"' type='" + EscapeHtml(type) +
                                u"' value='" + Attribute(value) + u"'";
        if (type == u"checkbox" || type == u"radio") {
          if (!Flag(input.Get(), &IHTMLInputElement::get_checked)) continue;
          markup += u" checked";
        }
        others += markup + u">";
      } else if (tagName[0] == u'S') {
        ComPtr<IHTMLSelectElement> select = As<IHTMLSelectElement>(item.Get());
        const CDaxString name = Text(select.Get(), &IHTMLSelectElement::get_name);
        if (Flag(select.Get(), &IHTMLSelectElement::get_disabled) || name.GetLength() == 0) continue;
        others += u"<SELECT name='" + Attribute(name) + u"'";
        if (Flag(select.Get(), &IHTMLSelectElement::get_multiple)) others += u" multiple";
        others += u">";
        LONG options = 0;
        if (FAILED(select->get_length(&options))) DAX_THROW_HERE();
        for (LONG k = 0; k < options; ++k) {
          ComPtr<IDispatch> optionItem;
          if (FAILED(select->item(ComVariant(static_cast<LONG>(k)), ComVariant(static_cast<LONG>(k)),
                                  optionItem.Out())) ||
              !optionItem)
            DAX_THROW_HERE();
          ComPtr<IHTMLOptionElement> option = As<IHTMLOptionElement>(optionItem.Get());
          VARIANT_BOOL selected = VARIANT_FALSE;
          if (FAILED(option->get_selected(&selected)) || selected != VARIANT_TRUE) continue;
          others += u"<OPTION value='" + Attribute(Text(option.Get(), &IHTMLOptionElement::get_value)) +
                    u"' selected>";
        }
        others += u"</SELECT>";
      } else {
        ComPtr<IHTMLTextAreaElement> area = As<IHTMLTextAreaElement>(item.Get());
        const CDaxString name = Text(area.Get(), &IHTMLTextAreaElement::get_name);
        if (Flag(area.Get(), &IHTMLTextAreaElement::get_disabled) || name.GetLength() == 0) continue;
        others += u"<TEXTAREA name='" + Attribute(name) + u"'>" +
                  Attribute(Text(area.Get(), &IHTMLTextAreaElement::get_value)) + u"</TEXTAREA>";
      }
    }
  }
  otherControls_ = CDaxString(others);
}

// ---- Submission ---------------------------------------------------------------------------------------------

void CFormSubmission::Submit(CZelDom* document, const CDaxString& text) const {
  if (!document) DAX_THROW_HERE();
  // A script address would run in the current page instead of sending the form.
  if (CNodeINPUT::LowerCase(Trim(action_.View())).rfind(u"javascript:", 0) == 0) DAX_THROW_HERE();
  const std::u16string markup = u"<FORM target='_top' action='" + Attribute(action_) + u"' method='" +
                                Attribute(method_) + u"' enctype='" + Attribute(enctype_) + u"'>" +
                                std::u16string(entryPrefix_.View()) + Attribute(text) +
                                std::u16string(entrySuffix_.View()) + std::u16string(otherControls_.View()) +
                                u"</FORM>";
  ComPtr<IHTMLElement> root = As<IHTMLElement>(document->GetRootNode());
  if (FAILED(root->insertAdjacentHTML(ComBstr(u"afterBegin"), ComBstr(markup)))) DAX_THROW_HERE();
  ComPtr<IHTMLDOMNode> first;
  if (FAILED(document->GetRootNode()->get_firstChild(first.Out())) || !first) DAX_THROW_HERE();
  ComPtr<IHTMLFormElement> form = As<IHTMLFormElement>(first.Get());
  document->ElementInserted(first);
  if (FAILED(form->submit())) DAX_THROW_HERE();
}

// ---- Addresses ----------------------------------------------------------------------------------------------

bool CFormSubmission::IsRelativeUrl(const CDaxString& address) { return SchemeLength(Trim(address.View())) == 0; }

CDaxString CFormSubmission::GetBaseUrl(CZelDom* document) {
  ComPtr<IHTMLElementCollection> bases;
  LONG count = 0;
  if (!document || FAILED(document->GetHTMLDocument3()->getElementsByTagName(ComBstr(u"BASE"), bases.Out())) ||
      !bases || FAILED(bases->get_length(&count)))
    DAX_THROW_HERE();
  if (count == 0) return CDaxString();
  ComPtr<IDispatch> item;
  if (FAILED(bases->item(ComVariant(LONG{0}), ComVariant(), item.Out())) || !item) DAX_THROW_HERE();
  return Text(As<IHTMLBaseElement>(item.Get()).Get(), &IHTMLBaseElement::get_href);
}

CDaxString CFormSubmission::UrlDirectory(const CDaxString& address) {
  const std::u16string_view trimmed = Trim(address.View());
  if (trimmed.empty()) return CDaxString();
  std::u16string url(trimmed);
  const size_t restAt = url.find_first_of(u"?#", SchemeLength(url));
  url.erase(restAt == std::u16string::npos ? url.size() : restAt);
  if (SchemeLength(url) > 0) {
    Parts parts = SplitAbsolute(url);
    const size_t slash = parts.path.find_last_of(u"/\\");
    return CDaxString(parts.origin + (slash == std::u16string::npos ? u"/" : parts.path.substr(0, slash + 1)));
  }
  const size_t slash = url.find_last_of(u"/\\");
  return CDaxString(slash == std::u16string::npos ? std::u16string() : url.substr(0, slash + 1));
}

CDaxString CFormSubmission::ResolveUrl(CZelDom* document, const CDaxString& base, const CDaxString& address) {
  const std::u16string_view reference = Trim(address.View());
  if (SchemeLength(reference) > 0) return CDaxString(reference);
  ComPtr<IHTMLLocation> location;
  if (!document || FAILED(document->GetHTMLDocument()->get_location(location.Out())) || !location)
    DAX_THROW_HERE();
  const CDaxString href = Text(location.Get(), &IHTMLLocation::get_href);
  std::u16string against(href.View());
  const std::u16string_view baseText = Trim(base.View());
  if (!baseText.empty()) against = Resolve(against, baseText);
  return CDaxString(Resolve(against, reference));
}

void CFormSubmission::ResolveAction(CZelDom* document, IHTMLFormElement* form) {
  const CDaxString action = Text(form, &IHTMLFormElement::get_action);
  action_ = ResolveUrl(document, GetBaseUrl(document), action);
}
