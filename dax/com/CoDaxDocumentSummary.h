// CoDaxDocumentSummary: the counts the host speaks as a page summary (controls, items, forms, frames,
// headings, links, tables, the parent frame) and the page title. MakeSummary counts them over a document;
// Combine adds another summary's counts (for a page with frames). A new summary has every count 0 and an
// empty title.
#pragma once

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/FieldAccess.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/document/QuickSummary.h"
#include "dax/model/DaxString.h"

class CZelDom;

class CoDaxDocumentSummary
    : public zelora::com::Implements<zelora::com::Dispatch<IDaxDocumentSummary, OrvDaxTypeLib>> {
 public:
  // A summary filled from a document model's quick summary (Items stays 0); one reference for the caller,
  // null when it cannot be made.
  static IDispatch* FromQuickSummary(const CQuickSummary& quick);

  STDMETHODIMP get_ParentFrame(LONG* v) override { return Get(parentFrame_, v); }
  STDMETHODIMP put_ParentFrame(LONG v) override { return Put(parentFrame_, v); }
  STDMETHODIMP get_Controls(LONG* v) override { return Get(controls_, v); }
  STDMETHODIMP put_Controls(LONG v) override { return Put(controls_, v); }
  STDMETHODIMP get_Items(LONG* v) override { return Get(items_, v); }
  STDMETHODIMP put_Items(LONG v) override { return Put(items_, v); }
  STDMETHODIMP get_Forms(LONG* v) override { return Get(forms_, v); }
  STDMETHODIMP put_Forms(LONG v) override { return Put(forms_, v); }
  STDMETHODIMP get_Frames(LONG* v) override { return Get(frames_, v); }
  STDMETHODIMP put_Frames(LONG v) override { return Put(frames_, v); }
  STDMETHODIMP get_Headers(LONG* v) override { return Get(headers_, v); }
  STDMETHODIMP put_Headers(LONG v) override { return Put(headers_, v); }
  STDMETHODIMP get_Links(LONG* v) override { return Get(links_, v); }
  STDMETHODIMP put_Links(LONG v) override { return Put(links_, v); }
  STDMETHODIMP get_Tables(LONG* v) override { return Get(tables_, v); }
  STDMETHODIMP put_Tables(LONG v) override { return Put(tables_, v); }
  STDMETHODIMP get_Title(BSTR* v) override;
  STDMETHODIMP put_Title(BSTR v) override;
  STDMETHODIMP Combine(IDispatch* other) override;
  STDMETHODIMP MakeSummary(IDispatch* document) override;

 private:
  static HRESULT Get(LONG field, LONG* out) { return CFieldAccess::Get(field, out); }
  static HRESULT Put(LONG& field, LONG value) { return CFieldAccess::Put(field, value); }

  CDaxModuleLock moduleLock_;
  CDaxString title_;
  LONG tables_ = 0;
  LONG links_ = 0;
  LONG headers_ = 0;
  LONG frames_ = 0;
  LONG forms_ = 0;
  LONG items_ = 0;
  LONG controls_ = 0;
  LONG parentFrame_ = 0;
};
