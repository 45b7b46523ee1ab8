#include "dax/com/CoDaxBrowser.h"

#include <utility>

#include "dax/com/CoDaxDocumentSummary.h"
#include "dax/com/CoDaxFormSubmission.h"
#include "dax/com/Collector.h"
#include "dax/document/FormSubmission.h"
#include "dax/document/TableSummary.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/NodeOrdinal.h"
#include "html/browser.h"
#include "html/document.h"


using zelora::com::BstrView;
using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

bool InRange(long value, long low, long high) { return value >= low && value <= high; }

}  // namespace

CoDaxBrowser::CoDaxBrowser() { AddConnectionPoint(&events_); }

CoDaxBrowser::~CoDaxBrowser() = default;

void CoDaxBrowser::FinalRelease() {
  // A dying object raises nothing: the sinks go first, then the core (which ends its documents and work).
  events_.UnadviseAll();
  core_.reset();
  settings_.reset();
  if (browser_) std::exchange(browser_, nullptr)->Release();
}

void CoDaxBrowser::MakeCore(IWebBrowser2* browser) {
  settings_ = std::make_unique<CDaxSettings>();
  core_ = std::make_unique<CCollector>(browser, settings_.get());
  core_->SetOwner(this);
}

HRESULT CoDaxBrowser::Reported(long code) {
  if (!code) return S_OK;
  _FireError(static_cast<DAXERR>(code));
  return E_FAIL;
}

// ---- Set-up and documents --------------------------------------------------------------------------------------

STDMETHODIMP CoDaxBrowser::get_WebBrowser(IDispatch** browser) {
  if (!browser) return E_POINTER;
  *browser = nullptr;
  if (browser_) browser_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(browser));
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_WebBrowser(IDispatch* browser) {
  if (browser_ || core_ || !browser) return E_FAIL;
  IWebBrowser2* control = nullptr;
  if (FAILED(browser->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&control))) || !control)
    return E_FAIL;
  browser_ = control;
  MakeCore(browser_);
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::InitializeForScripting() {
  // Once, instead of WebBrowser: a second call would throw away the documents already added.
  if (browser_ || core_) return E_FAIL;
  MakeCore(nullptr);
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::AddDocument(IDispatch* document) {
  if (!core_ || !document) return E_FAIL;
  ComPtr<IHTMLDocument2> html;
  if (FAILED(document->QueryInterface(IID_IHTMLDocument2, html.OutVoid())) || !html) return E_FAIL;
  return core_->AddDocument(html) ? S_OK : E_FAIL;
}

STDMETHODIMP CoDaxBrowser::CreateDocuments() {
  if (!core_) return E_FAIL;
  core_->DestroyDocuments();
  return Reported(core_->CreateDocuments());
}

STDMETHODIMP CoDaxBrowser::DestroyDocuments() {
  if (core_) core_->DestroyDocuments();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_NumberOfDocuments(LONG* count) {
  if (!count) return E_POINTER;
  *count = core_ ? core_->GetNumberOfDocuments() : 0;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_CurrentFrame(LONG* frame) {
  if (!frame) return E_POINTER;
  *frame = core_ ? core_->GetCurrentFrame() : 0;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_CurrentFrame(LONG frame) {
  if (core_) core_->SetCurrentFrame(frame);  // a refused index changes nothing and reports nothing
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::NextFrame(DAXNAVDIRECTION direction) {
  if (!InRange(direction, DAXNAV_FIRST, DAXNAV_LAST)) return E_INVALIDARG;
  if (!core_) return E_FAIL;
  return Reported(core_->NextFrame(direction));
}

STDMETHODIMP CoDaxBrowser::IsFrameSet(VARIANT_BOOL* frameSet) {
  if (!frameSet) return E_POINTER;
  *frameSet = core_ && core_->IsFrameSet() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_DaxDocument(IDispatch** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  if (!core_) return E_FAIL;
  CZelDom* dom = nullptr;
  if (long code = core_->GetCurrentDocument(dom)) return Reported(code);
  IDispatch* face = dom->GetDocumentObject();
  if (!face) return Reported(DAXERR_NoDocument);
  face->AddRef();
  *document = face;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_BrowserAddress(BSTR* address) {
  if (!address) return E_POINTER;
  *address = address_.AllocSysString();
  return *address || address_.View().empty() ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CoDaxBrowser::get_QuickSummary(IDispatch** summary) {
  if (!summary) return E_POINTER;
  *summary = nullptr;
  if (!core_) return E_FAIL;
  CZelDom* current = nullptr;
  if (long code = core_->GetCurrentDocument(current)) return Reported(code);
  ComPtr<CoDaxDocumentSummary> made;
  HRESULT hr = zelora::com::MakeObject(&made);
  if (FAILED(hr)) return hr;
  ComPtr<IDaxDocumentSummary> result;
  if (FAILED(hr = made->QueryInterface(IID_IDaxDocumentSummary, result.OutVoid()))) return hr;
  // Each frame's summary is read from its own model: no frame is made current for it, so the current frame
  // and the reader's mark stay where they are.
  const LONG frames = core_->GetNumberOfDocuments();
  for (LONG i = 0; i < frames; ++i) {
    ComPtr<IDispatch> part;
    part.Attach(CoDaxDocumentSummary::FromQuickSummary(core_->GetDocument(i)->GetQuickSummary()));
    if (!part) return E_OUTOFMEMORY;
    result->Combine(part);
  }
  result->put_Frames(frames);
  ComBstr title(core_->GetPageTitle().View());
  result->put_Title(title);
  *summary = result.Detach();
  return S_OK;
}

// ---- Reading position and moves --------------------------------------------------------------------------------

STDMETHODIMP CoDaxBrowser::GetPOR(IDispatch** node, LONG* offset) {
  if (node) *node = nullptr;
  if (offset) *offset = 0;
  if (!node || !offset) return E_POINTER;
  if (!core_) return E_FAIL;
  long at = 0;
  const HRESULT hr = Reported(core_->GetPOR(node, &at));
  *offset = at;
  return hr;
}

STDMETHODIMP CoDaxBrowser::SetPOR(IDispatch* node, LONG offset) {
  ComPtr<IDaxNode> handle;
  if (!node || FAILED(node->QueryInterface(IID_IDaxNode, handle.OutVoid()))) return E_FAIL;
  if (!core_) return E_FAIL;
  LONG nodeOffset = 0;
  if (FAILED(handle->get_NodeOffset(&nodeOffset))) nodeOffset = 0;
  return Reported(core_->SetPOR(node, offset + nodeOffset));
}

STDMETHODIMP CoDaxBrowser::ResetPOR(DAXNAVDIRECTION direction) {
  if (!core_) return E_FAIL;
  return Reported(core_->ResetPOR(direction));
}

STDMETHODIMP CoDaxBrowser::SetPORFromOrdinal(IDispatch* ordinal) {
  ComPtr<IDaxNodeOrdinal> face;
  ComPtr<IUnknown> adaptee;
  if (!ordinal || FAILED(ordinal->QueryInterface(IID_IDaxNodeOrdinal, face.OutVoid())) ||
      FAILED(face->get_Adaptee(adaptee.Out())))
    return E_FAIL;
  CNodeOrdinal* position = zelora::com::ImplementationOf<CNodeOrdinal>(adaptee, IID_NodeOrdinalPrivate);
  if (!position || !core_) return E_FAIL;
  bool found = false;
  if (core_->SetPORFromOrdinal(*position, found)) return E_FAIL;
  return found ? S_OK : Reported(DAXERR_NoMatchingNode);
}

STDMETHODIMP CoDaxBrowser::MovePorToRenderable() {
  if (!core_) return E_FAIL;
  return Reported(core_->MovePorToRenderable());
}

STDMETHODIMP CoDaxBrowser::MovePorToUndoJump() {
  if (!core_) return E_FAIL;
  return Reported(core_->MovePorToUndoJump());
}

STDMETHODIMP CoDaxBrowser::MovePorToSelection() {
  if (!core_) return E_FAIL;
  return Reported(core_->MovePorToSelection());
}

STDMETHODIMP CoDaxBrowser::GetActivateableNode(IDispatch** node) {
  if (!node) return E_POINTER;
  *node = nullptr;
  if (!core_) return E_FAIL;
  return Reported(core_->GetActivateableNode(node));
}

STDMETHODIMP CoDaxBrowser::RenderJump(DAXNAVDIRECTION direction, DAXUNIT unit, IDispatch** packets) {
  if (packets) *packets = nullptr;
  if (!InRange(direction, DAXNAV_FIRST, DAXNAV_LAST) || !InRange(unit, DAXUNIT_BLOCK, DAXUNIT_WORD))
    return E_INVALIDARG;
  if (!packets) return E_POINTER;
  if (!core_) return E_FAIL;
  return Reported(core_->RenderJump(packets, direction, unit));
}

STDMETHODIMP CoDaxBrowser::RenderJump2(DAXNAVDIRECTION direction, DAXUNIT unit, IDispatch** packets) {
  if (packets) *packets = nullptr;
  if (!InRange(direction, DAXNAV_FIRST, DAXNAV_LAST) || !InRange(unit, DAXUNIT_BLOCK, DAXUNIT_WORD))
    return E_INVALIDARG;
  if (!packets) return E_POINTER;
  if (!core_) return E_FAIL;
  return core_->RenderJump(packets, direction, unit) ? E_FAIL : S_OK;
}

STDMETHODIMP CoDaxBrowser::RenderATRJump(DAXNAVATRDIRECTION direction, IDispatch** packets) {
  if (packets) *packets = nullptr;
  if (!InRange(direction, DAXNAV_ATR_FIRST, DAXNAV_ATR_LAST)) return E_INVALIDARG;
  if (!packets) return E_POINTER;
  if (!core_) return E_FAIL;
  return Reported(core_->RenderATRJump(packets, direction));
}

STDMETHODIMP CoDaxBrowser::JumpSelectOption(DAXNAVDIRECTION direction) {
  if (direction != DAXNAV_PREVIOUS && direction != DAXNAV_NEXT) return E_INVALIDARG;
  if (!core_) return E_FAIL;
  return Reported(core_->JumpSelectOption(direction));
}

STDMETHODIMP CoDaxBrowser::RenderWhereAmI(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  if (!core_) return E_FAIL;
  CDaxString where;
  const long code = core_->RenderWhereAmI(where);
  *text = where.AllocSysString();  // set even on failure
  return Reported(code);
}

STDMETHODIMP CoDaxBrowser::CoveringTitle(IDispatch* node, BSTR* title) {
  if (title) *title = nullptr;
  ComPtr<IDaxNode> handle;
  if (!node || FAILED(node->QueryInterface(IID_IDaxNode, handle.OutVoid()))) return E_FAIL;
  if (!title) return E_POINTER;
  if (!core_) return E_FAIL;
  CDaxString text;
  if (long code = core_->CoveringTitle(node, text)) return Reported(code);
  *title = text.AllocSysString();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_TableSummary(LONG* rows, LONG* columns, LONG* row, LONG* column) {
  LONG* outs[] = {rows, columns, row, column};
  for (LONG* out : outs)
    if (out) *out = 0;
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom) || !dom->IsTableReading()) return S_OK;
  CTableSummary summary;
  try {
    if (dom->GetTableSummary(summary) != 0) return S_OK;
  } catch (const CDomException&) {
    return S_OK;
  }
  if (rows) *rows = summary.rowCount;
  if (columns) *columns = summary.columnCount;
  if (row) *row = summary.currentRow;
  if (column) *column = summary.currentColumn;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_AdvTableReadingMode(LONG* on) {
  if (!on) return E_POINTER;
  *on = 0;
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  *on = dom->IsTableReading() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_AdvTableReadingMode(LONG on) {
  if (!core_) return E_FAIL;
  return Reported(core_->SetTableReadingMode(on != 0));
}

STDMETHODIMP CoDaxBrowser::get_AdvTableReadingRoam(LONG* on) {
  if (!on) return E_POINTER;
  *on = 0;
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  *on = dom->GetATRRoam() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_AdvTableReadingRoam(LONG on) {
  if (!core_) return E_FAIL;
  return Reported(core_->SetTableReadingRoam(on == 1));
}

// ---- Activation, forms and page events -------------------------------------------------------------------------

STDMETHODIMP CoDaxBrowser::ActivateLink(DAXKEY_COMBO keys) {
  if (!InRange(keys, DAXKEY_NONE, DAXKEY_CONTROL)) return E_INVALIDARG;
  if (!core_) return E_FAIL;
  return Reported(core_->ActivateLink(keys));
}

STDMETHODIMP CoDaxBrowser::ActivateAccesskeyNode(BSTR key) {
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  try {
    return dom->ActivateAccesskey(CDaxString(BstrView(key))) ? S_OK : E_FAIL;
  } catch (const CDomException&) {
    return E_FAIL;
  }
}

STDMETHODIMP CoDaxBrowser::get_AccesskeysList(BSTR* list) {
  if (!list) return E_POINTER;
  *list = nullptr;
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  *list = dom->AccesskeyList().AllocSysString();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::ConfigureFormSubmission(IDispatch** form) {
  if (!form) return E_POINTER;
  *form = nullptr;
  if (!core_) return E_FAIL;
  ComPtr<CoDaxFormSubmission> made;
  if (FAILED(zelora::com::MakeObject(&made)) || !made || !made->GetSubmission()) return E_FAIL;
  if (long code = core_->ConfigureFormSubmission(*made->GetSubmission())) return Reported(code);
  return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(form));
}

STDMETHODIMP CoDaxBrowser::RunFormSubmission(IDispatch* form, BSTR submitString) {
  ComPtr<IDaxFormSubmission> face;
  ComPtr<IUnknown> adaptee;
  if (!form) return E_POINTER;
  if (HRESULT hr = form->QueryInterface(IID_IDaxFormSubmission, face.OutVoid()); FAILED(hr)) return hr;
  if (FAILED(face->get_Adaptee(adaptee.Out()))) return E_FAIL;
  CFormSubmission* record = zelora::com::ImplementationOf<CFormSubmission>(adaptee, IID_FormSubmissionPrivate);
  if (!record) return E_FAIL;
  if (!core_) return E_FAIL;
  const CFormSubmission copy(*record);
  return Reported(core_->RunFormSubmission(copy, CDaxString(BstrView(submitString))));
}

STDMETHODIMP CoDaxBrowser::RunPdfSubmission(BSTR submitString) {
  if (!core_) return E_FAIL;
  return Reported(core_->RunPdfSubmission(CDaxString(BstrView(submitString))));
}

STDMETHODIMP CoDaxBrowser::RunImpliedSubmission() {
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  try {
    return dom->RunImpliedSubmission() ? S_OK : E_FAIL;
  } catch (const CDomException&) {
    return E_FAIL;
  }
}

STDMETHODIMP CoDaxBrowser::CollectEventHandlers(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = 0;
  long found = 0;
  if (!core_ || !core_->CollectEventHandlers(found)) return E_FAIL;
  *mask = found;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_ActivateableJSEvents(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = 0;
  long found = 0;
  if (!core_ || !core_->GetActivateableEvents(found)) return E_FAIL;
  *mask = found;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_ActivateableJSEvents(LONG mask) {
  return core_ && core_->PutActivateableEvents(mask) ? S_OK : E_FAIL;
}

STDMETHODIMP CoDaxBrowser::IsProgrammaticEvent(VARIANT_BOOL* programmatic) {
  if (!programmatic) return E_POINTER;
  *programmatic = VARIANT_FALSE;
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  *programmatic = core_->IsProgrammaticEvent() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::IsTabIndexPresented(VARIANT_BOOL* present) {
  if (!present) return E_POINTER;
  *present = VARIANT_FALSE;
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  *present = core_->IsTabIndexPresented() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::SetMark() {
  if (!core_) return E_FAIL;
  return Reported(core_->SetMark());
}

STDMETHODIMP CoDaxBrowser::get_Selection(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  CZelDom* dom = nullptr;
  if (!core_ || core_->GetCurrentDocument(dom)) return E_FAIL;
  CDaxString selected;
  try {
    ComPtr<IHTMLTxtRange> range;
    range.Attach(dom->GetSelectionText(selected));
    if (!range) return E_FAIL;
  } catch (const CDomException&) {
    return E_FAIL;
  }
  *text = selected.AllocSysString();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_Selection(IDispatch* begin, LONG beginOffset, IDispatch* end, LONG endOffset) {
  ComPtr<IDaxNode> first, second;
  if (!begin || !end || FAILED(begin->QueryInterface(IID_IDaxNode, first.OutVoid())) ||
      FAILED(end->QueryInterface(IID_IDaxNode, second.OutVoid())))
    return E_FAIL;
  return core_ && core_->SetSelection(begin, beginOffset, end, endOffset) ? S_OK : E_FAIL;
}

// History moves without a browser control have nothing to move (page-script use): E_FAIL, quiet.
STDMETHODIMP CoDaxBrowser::Back() {
  if (!browser_) return E_FAIL;
  if (core_) core_->BeginHistoryNavigation();
  return browser_->GoBack();
}
STDMETHODIMP CoDaxBrowser::Forward() {
  if (!browser_) return E_FAIL;
  if (core_) core_->BeginHistoryNavigation();
  return browser_->GoForward();
}
STDMETHODIMP CoDaxBrowser::Refresh() {
  if (!browser_) return E_FAIL;
  if (core_) core_->BeginHistoryNavigation();
  return browser_->Refresh();
}

// ---- Queued work -----------------------------------------------------------------------------------------------

STDMETHODIMP CoDaxBrowser::CollectAllAsync(LONG cookie) {
  if (!core_) return E_FAIL;
  return Reported(core_->CollectAllAsync(cookie));
}

STDMETHODIMP CoDaxBrowser::CollectLinksAsync(LONG cookie) {
  if (!core_) return E_FAIL;
  return Reported(core_->CollectLinksAsync(cookie));
}

STDMETHODIMP CoDaxBrowser::CollectMarkAsync(LONG cookie) {
  if (!core_) return E_FAIL;
  return Reported(core_->CollectMarkAsync(cookie));
}

STDMETHODIMP CoDaxBrowser::CollectSelectionAsync(LONG cookie) {
  if (!core_) return E_FAIL;
  return Reported(core_->CollectSelectionAsync(cookie));
}

STDMETHODIMP CoDaxBrowser::CollectAccesskeysAsync(LONG cookie) {
  if (!core_) return E_FAIL;
  return Reported(core_->CollectAccesskeysAsync(cookie));
}

STDMETHODIMP CoDaxBrowser::PlayBegin(LONG cookie, DAXPLAYPARAM fromWhere) {
  if (!InRange(fromWhere, PLAY_FROM_POR, PLAY_FROM_CURSOR)) return E_INVALIDARG;
  if (!core_) return E_FAIL;
  return Reported(core_->PlayBegin(cookie, fromWhere));
}

STDMETHODIMP CoDaxBrowser::RenderSearchAsync(LONG cookie, BSTR text, DAXNAVDIRECTION direction,
                                             VARIANT_BOOL matchCase, VARIANT_BOOL firstSearch) {
  if (!InRange(direction, DAXNAV_FIRST, DAXNAV_LAST)) return E_INVALIDARG;
  if (!core_) return E_FAIL;
  return Reported(core_->RenderSearchAsync(cookie, CDaxString(BstrView(text)), direction, matchCase == VARIANT_TRUE,
                                           firstSearch == VARIANT_TRUE));
}

STDMETHODIMP CoDaxBrowser::Abort() {
  if (core_) core_->Abort();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::Run() {
  if (core_) core_->Run();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::IsWorkInProgress(VARIANT_BOOL* busy) {
  if (!busy) return E_POINTER;
  *busy = core_ && core_->IsWorkInProgress() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---- Settings --------------------------------------------------------------------------------------------------

STDMETHODIMP CoDaxBrowser::get_BoolSetting(DAX_BOOL_SETTING key, LONG* value) {
  if (!InRange(key, CELL_INFO_AFTER, ACCESSKEY_ANNOUNCEMENT)) return E_INVALIDARG;
  if (!value) return E_POINTER;
  if (!settings_) return E_FAIL;
  *value = settings_->GetBool(key) ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_BoolSetting(DAX_BOOL_SETTING key, LONG value) {
  if (!InRange(key, CELL_INFO_AFTER, ACCESSKEY_ANNOUNCEMENT)) return E_INVALIDARG;
  if (!settings_) return E_FAIL;
  settings_->PutBool(key, value == 1 ? 1 : 0);
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_IntSetting(DAX_INT_SETTING key, LONG* value) {
  if (!InRange(key, TABLE_ROWS_THRESHOLD, EVENT_ANNOUNCEMENT)) return E_INVALIDARG;
  if (!value) return E_POINTER;
  if (!settings_) return E_FAIL;
  *value = settings_->GetInt(key);
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_IntSetting(DAX_INT_SETTING key, LONG value) {
  if (!InRange(key, TABLE_ROWS_THRESHOLD, EVENT_ANNOUNCEMENT)) return E_INVALIDARG;
  if (!settings_) return E_FAIL;
  settings_->PutInt(key, value);
  if (key == AUTO_META_REFRESH_VAL && core_) core_->ApplyMetaRefresh(/*afterLoad=*/false);
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_StringSetting(DAX_STRING_SETTING key, BSTR* value) {
  if (!InRange(key, WORD_DELIMITER_CHARS, IEXPLORE_PATH)) return E_INVALIDARG;
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!settings_) return E_FAIL;
  *value = settings_->GetString(key).AllocSysString();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_StringSetting(DAX_STRING_SETTING key, BSTR value) {
  if (!InRange(key, WORD_DELIMITER_CHARS, IEXPLORE_PATH)) return E_INVALIDARG;
  if (!settings_) return E_FAIL;
  settings_->PutString(key, CDaxString(BstrView(value)));
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_Message(DAX_MSGID key, BSTR* value) {
  if (!InRange(key, DAXMSG_APPLET_EMPTY_RENDER, DAXMSG_EVENT_RENDER)) return E_INVALIDARG;
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!settings_) return E_FAIL;
  *value = settings_->GetMessage(key).AllocSysString();
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_Message(DAX_MSGID key, BSTR value) {
  if (!InRange(key, DAXMSG_APPLET_EMPTY_RENDER, DAXMSG_EVENT_RENDER)) return E_INVALIDARG;
  if (!settings_) return E_FAIL;
  settings_->PutMessage(key, CDaxString(BstrView(value)));
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_DisplayNoAlt(LONG* value) { return get_BoolSetting(ALT_NULL_ANNOUNCEMENT, value); }
STDMETHODIMP CoDaxBrowser::put_DisplayNoAlt(LONG value) { return put_BoolSetting(ALT_NULL_ANNOUNCEMENT, value); }

STDMETHODIMP CoDaxBrowser::get_PlayRate(LONG* value) { return get_IntSetting(PLAY_RATE, value); }
STDMETHODIMP CoDaxBrowser::put_PlayRate(LONG value) { return put_IntSetting(PLAY_RATE, value); }

STDMETHODIMP CoDaxBrowser::get_Highlighting(LONG* value) {
  if (!value) return E_POINTER;
  if (!core_) return E_FAIL;
  *value = core_->IsHighlighting() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_Highlighting(LONG value) {
  if (!core_) return E_FAIL;
  core_->SetHighlighting(value == 1);
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::get_HighlightStyle(DAX_HIGHLIGHT_STYLE* style) {
  if (!style) return E_POINTER;
  if (!core_) return E_FAIL;
  *style = core_->GetHighlightStyle() ? HIGHLIGHT_CHARACTER : HIGHLIGHT_WORD;
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::put_HighlightStyle(DAX_HIGHLIGHT_STYLE style) {
  if (!InRange(style, HIGHLIGHT_CHARACTER, HIGHLIGHT_WORD)) return E_INVALIDARG;
  if (!core_) return E_FAIL;
  core_->SetHighlightStyle(style == HIGHLIGHT_CHARACTER ? 1 : 0);
  return S_OK;
}

// ---- Events ----------------------------------------------------------------------------------------------------

STDMETHODIMP CoDaxBrowser::_FireError(DAXERR code) {
  events_.FireEvent(DAXEVENT_Error, {ComVariant(static_cast<LONG>(code))});
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireConsoleEvent(INT dispid, IDispatch* event) {
  if (InRange(dispid, 2, 7)) events_.FireEvent(dispid, {ComVariant(event)});  // key and mouse events only
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireNewDocuments(BSTR address) {
  address_ = CDaxString(BstrView(address));  // BrowserAddress gives the new address before any sink runs
  events_.FireEvent(DAXEVENT_NewDocuments, {ComVariant(BstrView(address))});
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FirePacketsReady(INT cookie, IDispatch* collection, INT flags) {
  events_.FireEvent(DAXEVENT_PacketsReady,
                    {ComVariant(static_cast<LONG>(cookie)), ComVariant(collection), ComVariant(static_cast<LONG>(flags))});
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireBrowserEvent(INT dispid) {
  if (InRange(dispid, 10, 13)) events_.FireEvent(dispid);  // NewPOR, LocalNavigation, Unload, WindowClosing
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireRunRequest(INT milliseconds) {
  events_.FireEvent(DAXEVENT_RunRequest, {ComVariant(static_cast<LONG>(milliseconds))});
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireSpeakEmbedded(LONG window) {
  events_.FireEvent(DAXEVENT_SpeakEmbedded, {ComVariant(window)});
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireMoveWindow(LONG x, LONG y) {
  events_.FireEvent(DAXEVENT_MoveWindow, {ComVariant(x), ComVariant(y)});
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireResizeWindow(LONG cx, LONG cy) {
  events_.FireEvent(DAXEVENT_ResizeWindow, {ComVariant(cx), ComVariant(cy)});
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireSelectChange() {
  events_.FireEvent(DAXEVENT_SelectChange);
  return S_OK;
}

STDMETHODIMP CoDaxBrowser::_FireSelectClose() {
  events_.FireEvent(DAXEVENT_SelectClose);
  return S_OK;
}
