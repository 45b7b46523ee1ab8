#include "browser/reader/PageSummary.h"

#include "com/ptr.h"
#include "dax/com/OrvDaxLib.h"

namespace {

// A count of the summary; a property that cannot be read leaves the value as it was.
void ReadCount(IDaxDocumentSummary* s, HRESULT (STDMETHODCALLTYPE IDaxDocumentSummary::*get)(LONG*), int* value) {
  LONG v = 0;
  if (SUCCEEDED((s->*get)(&v))) *value = static_cast<int>(v);
}

}  // namespace

CPageSummary::CPageSummary(IDispatch* summary) {
  zelora::com::ComPtr<IDaxDocumentSummary> s;
  if (!summary || FAILED(summary->QueryInterface(IID_IDaxDocumentSummary, s.OutVoid())) || !s) return;
  BSTR title = nullptr;
  if (SUCCEEDED(s->get_Title(&title)) && title) Title = CString(title);
  SysFreeString(title);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_Frames, &Frames);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_Headers, &Headers);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_Links, &Links);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_Controls, &Controls);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_Items, &Items);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_Forms, &Forms);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_Tables, &Tables);
  ReadCount(s.Get(), &IDaxDocumentSummary::get_ParentFrame, &ParentFrame);
}

void CPageSummary::Add(const CPageSummary& other) {
  Frames += other.Frames;
  Links += other.Links;
  Controls += other.Controls;
  Items += other.Items;
  Forms += other.Forms;
  Tables += other.Tables;
  Headers += other.Headers;
}

CPageSummary CPageSummary::OfCurrentDocument(IDaxBrowser* browser) {
  zelora::com::ComPtr<IDispatch> document, summary;
  if (!browser || FAILED(browser->get_DaxDocument(document.Out())) || !document) return CPageSummary();
  zelora::com::ComPtr<IDaxDocument> dax = document.As<IDaxDocument>();
  if (!dax || FAILED(dax->get_QuickSummary(summary.Out())) || !summary) return CPageSummary();
  return CPageSummary(summary.Get());
}
