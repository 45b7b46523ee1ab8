#include "browser/reader/DaxBrowserEventSink.h"

#include <memory>

#include "browser/reader/PageReader.h"
#include "com/ptr.h"
#include "speech_services/lines/LineList.h"

CDaxBrowserEventSink::CDaxBrowserEventSink(CPageReader* owner, IDaxBrowser* browser)
    : owner_(owner), browser_(browser) {
  if (browser_) browser_->AddRef();
  EnableAutomation();
  DWORD cookie = 0;
  if (browser_ && AfxConnectionAdvise(browser_, DIID_DDaxBrowserEvents, GetControllingUnknown(), TRUE, &cookie))
    cookie_ = cookie;
}

CDaxBrowserEventSink::~CDaxBrowserEventSink() {
  Disconnect();
  if (browser_) browser_->Release();
}

void CDaxBrowserEventSink::Disconnect() {
  owner_ = nullptr;
  if (cookie_ == 0 || !browser_) return;
  const DWORD cookie = cookie_;
  cookie_ = 0;
  AfxConnectionUnadvise(browser_, DIID_DDaxBrowserEvents, GetControllingUnknown(), TRUE, cookie);
}

BEGIN_DISPATCH_MAP(CDaxBrowserEventSink, CCmdTarget)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onfireerror", 1, OnFireError, VT_EMPTY, VTS_I4)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onkeydown", 2, OnKeyDown, VT_EMPTY, VTS_DISPATCH)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onkeyup", 3, OnKeyUp, VT_EMPTY, VTS_DISPATCH)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onmouseclick", 4, OnMouseClick, VT_EMPTY, VTS_DISPATCH)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onmousedown", 5, OnMouseDown, VT_EMPTY, VTS_DISPATCH)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onmouseup", 6, OnMouseUp, VT_EMPTY, VTS_DISPATCH)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onmousemove", 7, OnMouseMove, VT_EMPTY, VTS_DISPATCH)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onnewdocuments", 8, OnNewDocuments, VT_EMPTY, VTS_BSTR)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onpacketsready", 9, OnPacketsReady, VT_EMPTY, VTS_I4 VTS_DISPATCH VTS_I4)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onnewpor", 10, OnNewPor, VT_EMPTY, VTS_NONE)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onlocalnavigation", 11, OnLocalNavigation, VT_EMPTY, VTS_NONE)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onunload", 12, OnUnload, VT_EMPTY, VTS_NONE)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onwindowclosing", 13, OnWindowClosing, VT_EMPTY, VTS_NONE)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "RunRequest", 14, OnRunRequest, VT_EMPTY, VTS_I4)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onspeakembedded", 15, OnSpeakEmbedded, VT_EMPTY, VTS_I4)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onmovewindow", 16, OnMoveWindow, VT_EMPTY, VTS_I4 VTS_I4)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onresizewindow", 17, OnResizeWindow, VT_EMPTY, VTS_I4 VTS_I4)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onselectchange", 18, OnSelectChange, VT_EMPTY, VTS_NONE)
  DISP_FUNCTION_ID(CDaxBrowserEventSink, "onselectclose", 19, OnSelectClose, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CDaxBrowserEventSink, CCmdTarget)
  INTERFACE_PART(CDaxBrowserEventSink, DIID_DDaxBrowserEvents, Dispatch)
END_INTERFACE_MAP()

void CDaxBrowserEventSink::HandlePageEvent(IDispatch* event, bool (CPageReader::*handler)(IHTMLEventObj*)) {
  if (!owner_ || !event) return;
  zelora::com::ComPtr<IHTMLEventObj> object;
  if (FAILED(event->QueryInterface(IID_IHTMLEventObj, reinterpret_cast<void**>(object.Out()))) || !object) return;
  const bool answer = (owner_->*handler)(object.Get());
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = answer ? VARIANT_TRUE : VARIANT_FALSE;
  object->put_returnValue(value);
}

void CDaxBrowserEventSink::OnFireError(long error) {
  if (owner_) owner_->OnFireError(static_cast<int>(error));
}
void CDaxBrowserEventSink::OnKeyDown(IDispatch* event) { HandlePageEvent(event, &CPageReader::OnKeyDown); }
void CDaxBrowserEventSink::OnKeyUp(IDispatch* event) { HandlePageEvent(event, &CPageReader::OnKeyUp); }
void CDaxBrowserEventSink::OnMouseClick(IDispatch* event) { HandlePageEvent(event, &CPageReader::OnMouseClick); }
void CDaxBrowserEventSink::OnMouseDown(IDispatch* event) { HandlePageEvent(event, &CPageReader::OnMouseDown); }
void CDaxBrowserEventSink::OnMouseUp(IDispatch* event) { HandlePageEvent(event, &CPageReader::OnMouseUp); }
void CDaxBrowserEventSink::OnMouseMove(IDispatch* event) { HandlePageEvent(event, &CPageReader::OnMouseMove); }

void CDaxBrowserEventSink::OnNewDocuments(BSTR) {
  // The address is the component's own, not the event's argument.
  if (!owner_ || !browser_) return;
  BSTR address = nullptr;
  CString text;
  if (SUCCEEDED(browser_->get_BrowserAddress(&address)) && address) text = CString(address);
  SysFreeString(address);
  owner_->OnNewDocuments(text);
}

void CDaxBrowserEventSink::OnPacketsReady(long cookie, IDispatch* collection, long flags) {
  if (!owner_) return;
  if (!collection) {
    owner_->OnPacketsReady(static_cast<int>(cookie), nullptr, static_cast<int>(flags));
    return;
  }
  zelora::com::ComPtr<IDaxPacketCollection> packets;
  if (FAILED(collection->QueryInterface(IID_IDaxPacketCollection, reinterpret_cast<void**>(packets.Out()))) ||
      !packets) {
    owner_->OnPacketsReady(static_cast<int>(cookie), nullptr, static_cast<int>(flags));
    return;
  }
  owner_->OnPacketsReady(static_cast<int>(cookie), new CLineList(packets.Get()), static_cast<int>(flags));
}

void CDaxBrowserEventSink::OnNewPor() {
  if (owner_) owner_->OnNewPor();
}
void CDaxBrowserEventSink::OnLocalNavigation() {
  if (owner_) owner_->OnLocalNavigation();
}
void CDaxBrowserEventSink::OnUnload() {
  if (owner_) owner_->OnUnload();
}
void CDaxBrowserEventSink::OnWindowClosing() {
  if (owner_) owner_->OnWindowClosing();
}
void CDaxBrowserEventSink::OnRunRequest(long milliseconds) {
  if (owner_) owner_->OnRunRequest(static_cast<int>(milliseconds));
}
void CDaxBrowserEventSink::OnSpeakEmbedded(long window) {
  if (owner_) owner_->OnSpeakEmbedded(static_cast<int>(window));
}
void CDaxBrowserEventSink::OnMoveWindow(long x, long y) {
  if (owner_) owner_->OnMoveWindow(static_cast<int>(x), static_cast<int>(y));
}
void CDaxBrowserEventSink::OnResizeWindow(long cx, long cy) {
  if (owner_) owner_->OnResizeWindow(static_cast<int>(cx), static_cast<int>(cy));
}
void CDaxBrowserEventSink::OnSelectChange() {
  if (owner_) owner_->OnSelectChange();
}
void CDaxBrowserEventSink::OnSelectClose() {
  if (owner_) owner_->ClearPacketLists();
}
