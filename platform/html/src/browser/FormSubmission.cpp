#include "FormSubmission.h"

#include <iconv.h>

#include <random>

#include "Document.h"
#include "DomAccess.h"
#include "Out.h"
#include "Url.h"
#include "html/document.h"
#include "win/text.h"

namespace zelora::html {

namespace {

using com::ComBstr;
using com::ComPtr;

// Line breaks as CR LF.
std::u16string NormalizeBreaks(std::u16string_view v) {
  std::u16string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == u'\r') {
      out += u"\r\n";
      if (i + 1 < v.size() && v[i + 1] == u'\n') ++i;
    } else if (v[i] == u'\n') {
      out += u"\r\n";
    } else {
      out.push_back(v[i]);
    }
  }
  return out;
}

bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  ComPtr<IUnknown> x, y;
  a->QueryInterface(IID_IUnknown, x.OutVoid());
  b->QueryInterface(IID_IUnknown, y.OutVoid());
  return x && x == y;
}

std::string RandomBoundary() {
  static const char kHex[] = "0123456789abcdef";
  std::random_device rd;
  std::string b = "----------ZeloraFormBoundary";
  for (int i = 0; i < 16; ++i) b.push_back(kHex[rd() & 15]);
  return b;
}

std::string QuoteName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out.push_back(c);
  }
  return out;
}

}  // namespace

std::string FormSubmission::Encode(std::u16string_view text, const std::string& charset) {
  std::string lower;
  for (char c : charset) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  if (lower.empty() || lower == "utf-8" || lower == "utf8") return win::WideToUtf8(text);
  iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return win::WideToUtf8(text);
  std::string out;
  for (size_t i = 0, n = 1; i < text.size(); i += n) {
    const char32_t cp = win::CodePointAt(text, i, &n);
    std::string utf8;
    win::AppendUtf8(cp, &utf8);
    char buffer[16];
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    char* o = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      out += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";";
    } else {
      out.append(buffer, sizeof buffer - outLeft);
    }
  }
  iconv_close(cd);
  return out;
}

std::vector<FormSubmission::Field> FormSubmission::DataSet(IHTMLFormElement* form, IHTMLElement* submitter) {
  std::vector<Field> fields;
  ComPtr<IDispatch> elementsDisp;
  if (!form || FAILED(form->get_elements(elementsDisp.Out()))) return fields;
  ComPtr<IHTMLElementCollection> elements = As<IHTMLElementCollection>(elementsDisp.Get());
  LONG count = 0;
  if (!elements || FAILED(elements->get_length(&count))) return fields;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IDispatch> item;
    elements->item(com::ComVariant(i), com::ComVariant(), item.Out());
    ComPtr<IHTMLElement> element = As<IHTMLElement>(item.Get());
    if (!element) continue;
    std::u16string tag = TagOf(element.Get());
    if (tag == u"INPUT") {
      ComPtr<IHTMLInputElement> in = As<IHTMLInputElement>(element.Get());
      std::u16string name = Text(in.Get(), &IHTMLInputElement::get_name);
      if (!in || Flag(in.Get(), &IHTMLInputElement::get_disabled)) continue;
      std::u16string type = Text(in.Get(), &IHTMLInputElement::get_type);
      std::u16string value = Text(in.Get(), &IHTMLInputElement::get_value);
      if (type == u"image") {
        if (!SameObject(element.Get(), submitter)) continue;
        std::u16string prefix = name.empty() ? u"" : name + u".";
        fields.push_back({prefix + u"x", u"0"});
        fields.push_back({prefix + u"y", u"0"});
        continue;
      }
      if (name.empty()) continue;
      if (type == u"submit" || type == u"button" || type == u"reset") {
        if (type == u"submit" && SameObject(element.Get(), submitter)) fields.push_back({name, value});
        continue;
      }
      if ((type == u"checkbox" || type == u"radio") && !Flag(in.Get(), &IHTMLInputElement::get_checked)) continue;
      if (type == u"file") {
        size_t slash = value.find_last_of(u"/\\");
        fields.push_back({name, slash == std::u16string::npos ? value : value.substr(slash + 1), true});
        continue;
      }
      fields.push_back({name, NormalizeBreaks(value)});
    } else if (tag == u"BUTTON") {
      ComPtr<IHTMLButtonElement> b = As<IHTMLButtonElement>(element.Get());
      std::u16string name = Text(b.Get(), &IHTMLButtonElement::get_name);
      if (!b || name.empty() || Flag(b.Get(), &IHTMLButtonElement::get_disabled)) continue;
      if (SameObject(element.Get(), submitter)) fields.push_back({name, Text(b.Get(), &IHTMLButtonElement::get_value)});
    } else if (tag == u"SELECT") {
      ComPtr<IHTMLSelectElement> s = As<IHTMLSelectElement>(element.Get());
      std::u16string name = Text(s.Get(), &IHTMLSelectElement::get_name);
      if (!s || name.empty() || Flag(s.Get(), &IHTMLSelectElement::get_disabled)) continue;
      LONG n = 0;
      s->get_length(&n);
      for (LONG k = 0; k < n; ++k) {
        ComPtr<IDispatch> o;
        s->item(com::ComVariant(k), com::ComVariant(), o.Out());
        ComPtr<IHTMLOptionElement> option = As<IHTMLOptionElement>(o.Get());
        if (!option || !Flag(option.Get(), &IHTMLOptionElement::get_selected)) continue;
        if (Flag(As<IHTMLElement3>(o.Get()).Get(), &IHTMLElement3::get_disabled)) continue;
        fields.push_back({name, NormalizeBreaks(Text(option.Get(), &IHTMLOptionElement::get_value))});
      }
    } else if (tag == u"TEXTAREA") {
      ComPtr<IHTMLTextAreaElement> t = As<IHTMLTextAreaElement>(element.Get());
      std::u16string name = Text(t.Get(), &IHTMLTextAreaElement::get_name);
      if (!t || name.empty() || Flag(t.Get(), &IHTMLTextAreaElement::get_disabled)) continue;
      fields.push_back({name, NormalizeBreaks(Text(t.Get(), &IHTMLTextAreaElement::get_value))});
    }
  }
  return fields;
}

std::string FormSubmission::UrlEncoded(const std::vector<Field>& fields, const std::string& charset) {
  static const char kHex[] = "0123456789ABCDEF";
  auto escape = [&](std::u16string_view text, std::string* out) {
    for (char ch : Encode(text, charset)) {
      auto c = static_cast<unsigned char>(ch);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
          c == '.' || c == '_') {
        out->push_back(ch);
      } else if (c == ' ') {
        out->push_back('+');
      } else {
        out->push_back('%');
        out->push_back(kHex[c >> 4]);
        out->push_back(kHex[c & 15]);
      }
    }
  };
  std::string out;
  for (const Field& f : fields) {
    if (!out.empty()) out.push_back('&');
    escape(f.name, &out);
    out.push_back('=');
    escape(f.value, &out);
  }
  return out;
}

std::string FormSubmission::Multipart(const std::vector<Field>& fields, const std::string& charset,
                                      const std::string& boundary) {
  std::string out;
  for (const Field& f : fields) {
    out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + QuoteName(Encode(f.name, charset)) + "\"";
    if (f.file) {
      out += "; filename=\"" + QuoteName(Encode(f.value, charset)) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    } else {
      out += "\r\n\r\n" + Encode(f.value, charset);
    }
    out += "\r\n";
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

std::string FormSubmission::PlainText(const std::vector<Field>& fields, const std::string& charset) {
  std::string out;
  for (const Field& f : fields) out += Encode(f.name, charset) + "=" + Encode(f.value, charset) + "\r\n";
  return out;
}

HRESULT FormSubmission::Build(IHTMLFormElement* form, IHTMLElement* submitter, Request* out) {
  if (!form || !out) return E_POINTER;
  *out = Request();
  ComPtr<IHTMLElement> formElement = As<IHTMLElement>(form);
  ComPtr<IDispatch> docDisp;
  if (!formElement || FAILED(formElement->get_document(docDisp.Out()))) return E_FAIL;
  ComPtr<IHTMLDocument2> doc = As<IHTMLDocument2>(docDisp.Get());
  Document* d = Document::From(doc.Get());
  if (!d) return E_FAIL;
  std::string charset = win::WideToUtf8(Text(doc.Get(), &IHTMLDocument2::get_charset));

  std::u16string action = Text(form, &IHTMLFormElement::get_action);
  std::u16string url = action.empty() ? d->Address() : d->Resolve(action);
  std::u16string method = Text(form, &IHTMLFormElement::get_method);
  std::u16string encoding = Text(form, &IHTMLFormElement::get_encoding);
  out->target = Text(form, &IHTMLFormElement::get_target);
  if (out->target.empty()) {
    ComPtr<IHTMLElementCollection> bases;
    ComPtr<IHTMLDocument3> d3 = As<IHTMLDocument3>(doc.Get());
    if (d3 && SUCCEEDED(d3->getElementsByTagName(ComBstr(u"BASE"), bases.Out())) && bases) {
      LONG n = 0;
      bases->get_length(&n);
      for (LONG i = 0; i < n && out->target.empty(); ++i) {
        ComPtr<IDispatch> b;
        bases->item(com::ComVariant(i), com::ComVariant(), b.Out());
        out->target = Text(As<IHTMLBaseElement>(b.Get()).Get(), &IHTMLBaseElement::get_target);
      }
    }
  }

  std::vector<Field> fields = DataSet(form, submitter);
  if (method == u"post") {
    out->post = true;
    out->url = url;
    if (encoding == u"multipart/form-data") {
      std::string boundary = RandomBoundary();
      out->body = Multipart(fields, charset, boundary);
      out->contentType = "multipart/form-data; boundary=" + boundary;
    } else if (encoding == u"text/plain") {
      out->body = PlainText(fields, charset);
      out->contentType = "text/plain";
    } else {
      out->body = UrlEncoded(fields, charset);
      out->contentType = "application/x-www-form-urlencoded";
    }
  } else {
    Url::Parts p = Url::Split(url);
    p.hasQuery = true;
    p.query = win::Utf8ToWide(UrlEncoded(fields, charset));
    out->url = Url::Join(p);
  }
  return S_OK;
}

}  // namespace zelora::html
