// CBrowserEventSink: rebuilds the browser core's documents whenever the hosted browser control shows a new
// page, and only then. Three sources end in the same step (NewDocument: destroy and discover the documents,
// record the address as visited, raise NewDocuments, or Error when discovery failed):
// - the control's DocumentComplete (for the top page and for each frame), through a dispatch object advised on
//   the control's DWebBrowserEvents2;
// - the pane objects that appear in the control's page window, through the browser-window watcher: a pane
//   that goes while it stood for an address ends the page ("page complete" false), a pane that appears then
//   starts the rebuild;
// - the page document's stop event (QueueDocumentComplete), which queues a CDocCompleteWorkItem once per page.
// After a pane went, only an event of the page that holds it (the tracked body), or of a frame inside that page
// (where a link opened a new document), rebuilds. One load is built once:
// a sign that finds the control still showing the documents of the last rebuild (the same top document, address
// and frame documents) changes nothing and raises nothing; a frame that came or changed, a new address or a
// new document (a refresh, a history move, a page made by script) is built again. While the control still loads,
// a pane that appears waits for the load's DocumentComplete (or the page's stop), so that a page whose frames
// arrive one by one is built once, complete, and a page is built as its load's script left it.
//
// It also keeps the window event sinks of the top page and its frames (made through the core), passes the
// control's WindowClosing on, and raises MoveWindow when the control reports the new rectangle a page script
// gave its window (moveTo, moveBy, resizeTo, resizeBy).
//
// Reference counted: the core holds one reference and calls Disconnect before it lets go; every caller (the
// watcher, the dispatch object, the work item) holds one for its call, and the dispatch object and the watcher
// also hold the browser object for the call, so a host that releases everything from inside an event frees
// nothing that is still on the stack. Used on the thread that owns the browser object.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "com/com.h"
#include "dax/com/BrowserWindowWatcher.h"
#include "dax/com/CollectorServices.h"
#include "dax/com/DaxModuleLock.h"
#include "html/browser.h"
#include "html/document.h"
#include "msaa/accessible.h"

class CCollector;

class CBrowserEventSink : public IBrowserWindowListener {
 public:
  // Takes a reference to the browser control, registers with the watcher and advises on the control's
  // events (when that fails the sink simply hears no control events). Starts with one reference.
  CBrowserEventSink(IWebBrowser2* browser, CCollector* core);
  CBrowserEventSink(const CBrowserEventSink&) = delete;
  CBrowserEventSink& operator=(const CBrowserEventSink&) = delete;

  void AddRef() override { refs_.fetch_add(1); }
  void Release() override {
    if (refs_.fetch_sub(1) == 1) delete this;
  }
  // The owner goes: leaves the watcher, unadvises, drops the window sinks and the tracked body; nothing
  // reaches the core after this.
  void Disconnect();

  bool IsPageComplete() const { return pageComplete_; }
  // The page's document reported that loading stopped: unless the page is complete already, it is now, and a
  // document-complete item is queued in the core.
  void QueueDocumentComplete();
  // The step of the document-complete item.
  void CompleteDocument();

  // ---- IBrowserWindowListener ----
  bool GetServerWindow(HWND* window) override;
  void OnWinEvent(DWORD event, IAccessible* accessible, const VARIANT& child) override;

  // ---- DWebBrowserEvents2 (called by the dispatch object) ----
  void OnDocumentComplete(IDispatch* browser);
  void OnWindowClosing();
  // WindowSetLeft, WindowSetTop, WindowSetWidth, WindowSetHeight: the last one raises MoveWindow with the
  // window's new place.
  void OnWindowSet(DISPID id, long value);

  long GetWindowSinkCount() const { return static_cast<long>(windowSinks_.size()); }

 private:
  class Dispatch;
  ~CBrowserEventSink();

  // The pane (role pane) above the accessible in the page window: S_OK with the pane or null when there is
  // none; a failure when the search itself failed.
  HRESULT FindPagePane(IAccessible* accessible, zelora::com::ComPtr<IAccessible>* pane);
  zelora::com::ComPtr<IUnknown> GetPageBodyIdentity(IAccessible* pane);
  // Whether an event of the page in the pane (whose body is `identity`) belongs to the page awaited since a pane
  // went: no page is awaited, it is that page, or it is shown in a frame inside it.
  bool IsAwaitedPage(IAccessible* pane, IUnknown* identity);
  // `completed`: the control reported the document complete (else a pane appeared); `topLoaded`: that document
  // was the page's own, whose window's load has run.
  void OnPageAccessible(IAccessible* accessible, bool completed, bool topLoaded);
  // Whether the control is still loading (a page or one of its frames).
  bool IsLoading() const;
  void OnObjectDestroyed(IAccessible* accessible);
  void AttachWindowSinks(IWebBrowser2* browser, int depth);
  void DropWindowSinks();
  // `afterLoad`: the page's window has had its load (the load's additions to the access keys are made at once).
  void NewDocument(const CDaxString& address, bool raise, bool afterLoad = false);

  std::atomic<long> refs_{1};
  CDaxModuleLock moduleLock_;
  bool windowKnown_ = false;
  HWND pageWindow_ = nullptr;
  zelora::com::ComPtr<IUnknown> trackedBody_;
  bool pageComplete_ = false;
  long windowLeft_ = 0;
  long windowTop_ = 0;
  CCollector* core_;  // null once disconnected
  zelora::com::ComPtr<IWebBrowser2> browser_;
  zelora::com::ComPtr<Dispatch> dispatch_;
  std::vector<PageEventSinkPtr> windowSinks_;
};
