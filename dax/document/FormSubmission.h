// CFormSubmission: a web form captured once so that it can be submitted again later with a new text, without
// visiting the page: the browser's search engines and its PDF conversion service are such forms. It is built
// from the text entry field at the reading position (the page title, the form's resolved action address, its
// method and encoding, the markup around the entered text and markup that reproduces the form's other fields)
// and travels as one definition string: seven fields separated by line feeds (title, action, method,
// encoding, markup before the text, markup after it, the other fields); the first six never hold a line feed.
//
// Submitting rebuilds a FORM from the definition with the user's text in the entry field's place, inserts it
// at the start of the page and submits it. Every value the component itself puts into that markup (the page's
// names and values, the user's text, the action, method and encoding) is escaped for HTML; a password field
// is captured empty; a form whose action is a script address is never submitted.
#pragma once

#include <string_view>

#include "com/com.h"
#include "dax/model/DaxString.h"
#include "dax/model/NodeSelector.h"
#include "html/elements.h"

class CZelDom;

class CFormSubmission : public IUnknown {
 public:
  CFormSubmission() = default;
  CFormSubmission(const CFormSubmission& other);
  CFormSubmission& operator=(const CFormSubmission& other);
  virtual ~CFormSubmission() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override { return InternalQueryInterface(iid, ppv); }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refCount_); }
  ULONG STDMETHODCALLTYPE Release() override;
  virtual HRESULT InternalQueryInterface(REFIID iid, void** ppv);

  CDaxString GetStringRepresentation() const;
  void SetStringRepresentation(const CDaxString& definition);
  CDaxString GetTitle() const { return title_; }
  CDaxString GetAction() const { return action_; }
  CDaxString GetMethod() const { return method_; }
  CDaxString GetEncoding() const { return enctype_; }
  CDaxString GetOtherControls() const { return otherControls_; }
  long GetRefCount() const { return refCount_; }

  // Fills every field from the entry field at the position: a named, enabled, writable INPUT of type "text"
  // or TEXTAREA that belongs to a form; anything else throws CDomException 100.
  void BuildFromEntry(const CNodeSelector& position);
  // Rebuilds the form with the text and submits it in the document.
  void Submit(CZelDom* document, const CDaxString& text) const;

  // ---- Addresses ----
  // True when the address has no scheme (an empty address is relative).
  static bool IsRelativeUrl(const CDaxString& address);
  // The href of the document's first BASE element, empty without one.
  static CDaxString GetBaseUrl(CZelDom* document);
  // The address up to and including the last '/' of its path (the query and fragment are not looked at); an
  // address whose path is empty gets "/".
  static CDaxString UrlDirectory(const CDaxString& address);
  // The address resolved as a browser resolves a link: against the base when there is one (itself resolved
  // against the document's location), else against the document's location.
  static CDaxString ResolveUrl(CZelDom* document, const CDaxString& base, const CDaxString& address);
  void ResolveAction(CZelDom* document, IHTMLFormElement* form);
  // The text with &, <, >, " and ' written as character references.
  static std::u16string EscapeHtml(std::u16string_view text);

 private:
  CDaxString title_;
  CDaxString method_;
  CDaxString action_;
  CDaxString enctype_;
  CDaxString entryPrefix_;
  CDaxString entrySuffix_;
  CDaxString otherControls_;
  long refCount_ = 0;
};
