// CCollector: the browser core, one per browser object (CoDaxBrowser). It keeps the page's document models
// (one per frame) and which of them is current, runs the component's work items in time slices, and raises the
// component's events through its owner's hidden _Fire... members, so that every event takes the same path.
//
// Work: one pending and one running item. A new request replaces the pending one (deleted unstepped) and ends
// the running one before its next step. Run steps the running item while the process clock is below the start
// of the call plus 1000 ms, testing before each step; an item that asks for a delay ends the slice and
// RunRequest carries that delay. A step that throws CDomException raises Error with the mapped code and ends
// the item; so does any step result but kMoreWork. Items leave their slot under the lock and are deleted after
// it is left, so a destructor that raises an event may queue again. Run entered again from an event that Run
// raised returns at once; the outer Run sees the new work before its next step.
//
// Documents: a core made for page script (no browser control) has documents when its list is not empty; a
// core with a browser control has them while its browser-control sink takes the page as complete. Discovery
// lists one document per frame, depth first in document order. Destroying the documents while a work item
// steps deletes the models once the step has returned, before anything else runs. Every operation on the
// current document answers 17 (DAXERR_NoDocument) without documents.
//
// Visited addresses and frame memory are the process's (CVisitedUrlList, CFrameMemory): kept while any core
// lives, emptied when the last one goes.
//
// Used on the thread that owns the browser object; only the work slots are guarded, so that an event
// handler called during a step may queue work.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "com/com.h"
#include "dax/com/CollectorServices.h"
#include "dax/com/OrvDaxLib.h"
#include "dax/com/WorkItem.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/NodeSelector.h"
#include "html/browser.h"
#include "html/document.h"

class CZelDom;
class CFormSubmission;
class CBrowserEventSink;
class CNodeOrdinal;
struct IHTMLEventObj;

class CCollector : public ICollectorServices {
 public:
  // The slice budget of Run, in milliseconds of the process clock.
  static constexpr int64_t kSliceMs = 1000;

  // `browser` is the host's browser control (borrowed; null for page-script use); `settings` is the owner's
  // store (borrowed).
  CCollector(IWebBrowser2* browser, CDaxSettings* settings);
  CCollector(const CCollector&) = delete;
  CCollector& operator=(const CCollector&) = delete;
  ~CCollector() override;

  // The browser object through whose hidden members the events are raised (borrowed; null raises nothing).
  void SetOwner(IDaxBrowser* owner) { owner_ = owner; }
  IDaxBrowser* GetOwner() const { return owner_; }
  IWebBrowser2* GetBrowser() const { return browser_; }

  // ---- Work ----
  bool QueueWorkItem(CWorkItem* item) override;
  long Abort();
  bool IsWorkInProgress() const;
  void Run();

  // ---- Documents ----
  bool HasDocuments() const;
  // Discovery of the page's documents: 17 while the browser-control sink does not take the page as complete,
  // and in page-script use; 16 (or the code of what failed) leaves the core without documents.
  long CreateDocuments();
  long DestroyDocuments();
  // How the control's page compares with what the last discovery found: another page (or none was found), the
  // same top document under the same address with other documents in its frames, or the same documents in the
  // same order.
  enum class Shown { kOther, kSameTop, kSame };
  Shown CompareWithDiscovered();
  // The documents that inline frames of the page shown have gained since the last discovery (a frame that a
  // script put in), each given its model in its place: the models made before stay, with their reading positions
  // and the work running on them, renumbered to their new places, and the current frame stays the one it was.
  // False, changing nothing, unless the page still shows every document discovered, in the same order, and more.
  bool AddArrivedDocuments();
  // Adds a model for a document the host gives (page-script use); false when it cannot be built.
  bool AddDocument(IHTMLDocument2* document);
  // 0 and the current model, or 17 and null without documents.
  long GetCurrentDocument(CZelDom*& dom) const;
  CZelDom* FindDocument(IHTMLDocument2* document) override;
  long ValidateFrame(long index) const;
  long SetCurrentFrame(long index);
  long NextFrame(long direction);
  long SetCurrentFrameByName(const CDaxString& target) override;
  long GetCurrentFrame() const { return currentFrame_; }
  bool IsMarkSet() const { return markSet_; }
  long GetNumberOfDocuments() const { return static_cast<long>(doms_.size()); }
  CZelDom* GetDocument(long index) const;
  bool IsFrameSet() const { return frameSet_; }
  const CDaxString& GetPageTitle() const { return pageTitle_; }
  const CDaxString& GetPageAddress() const { return pageAddress_; }

  // ---- Events (each through the owner's hidden member) ----
  void FireError(long daxerr) override;
  // KeyDown for the message 0x100 (WM_KEYDOWN), else KeyUp.
  void FireKeyEvent(UINT message, IDispatch* event);
  void FireMouseClick(IDispatch* event);
  void FireMouseDown(IDispatch* event);
  // The page's mouse-up goes out as DISPID 6 and its mouse-move as 7.
  void FireMouseUp(IDispatch* event);
  void FireMouseMove(IDispatch* event);
  void FireNewDocuments(const CDaxString& address);
  void FirePacketsReady(long cookie, IDispatch* collection, long flags) override;
  void FireNewPOR();
  void FireLocalNavigation() override;
  void FireUnload();
  void FireWindowClosing();
  void FireSpeakEmbedded(HWND window) override;
  void FireMoveWindow(long x, long y);
  void FireResizeWindow(long width, long height) override;
  void FireSelectChange() override;
  void ReportException(const CDomException& e) override;

  // ---- State ----
  bool IsHighlighting() const override { return highlighting_; }
  void SetHighlighting(bool on) { highlighting_ = on; }
  BYTE GetHighlightStyle() const override { return highlightStyle_; }
  void SetHighlightStyle(BYTE character) { highlightStyle_ = character; }
  bool IsVisitedUrl(const CDaxString& url) const override;
  bool IsRestoringPosition() const override { return historyNavigation_; }
  void SetRefreshDue() override { refreshRequested_ = true; }
  long RunPdfSubmission(const CDaxString& address) override;

  // ---- Browser-control sink, visited addresses, frame memory ----
  CBrowserEventSink* GetBrowserSink() const { return sink_; }
  // The page's document reported that loading stopped (the document events sink calls it).
  void QueueDocumentComplete();
  // The window event sink of a page or frame, owned by the caller (deleting it disconnects it); null when
  // none could be made.
  IPageEventSink* ConnectWindowEvents(IWebBrowser2* browser);
  void AddVisitedUrl(const CDaxString& address);
  // Before a back, forward or refresh move: saves the page state; the next discovery restores positions.
  void BeginHistoryNavigation();

  // ---- Operations on the current document (DAXERR results) ----
  // Runs `operation(dom)` on the current document under the common rule: 17 without documents, a caught
  // CDomException answers its mapped code.
  template <class F>
  long OnCurrentDocument(F&& operation) {
    CZelDom* dom = nullptr;
    if (long code = GetCurrentDocument(dom)) return code;
    try {
      return operation(dom);
    } catch (const CDomException& e) {
      return ErrorFromException(e);
    }
  }
  long RenderJump(IDispatch** collection, long direction, long unit);
  long RenderATRJump(IDispatch** collection, long direction);
  long MovePorToRenderable();
  long MovePorToUndoJump();
  long JumpSelectOption(long direction);
  long SetTableReadingMode(bool on);
  long SetTableReadingRoam(bool on);
  long ActivateLink(long keyCombination);
  long SetMark();
  long CollectAllAsync(long cookie);
  long CollectLinksAsync(long cookie);
  long CollectAccesskeysAsync(long cookie);
  long PlayBegin(long cookie, long fromWhere);
  long RenderSearchAsync(long cookie, const CDaxString& text, long direction, bool matchCase, bool firstSearch);
  // The page-refresh rule for every document: after a change of AUTO_META_REFRESH_VAL, and after each load
  // (`afterLoad`), where it changes nothing the load's own preparation installed.
  void ApplyMetaRefresh(bool afterLoad);

  // ---- Reading position, where am I, mark and selection, event masks, forms, page events ----
  // The position behind a node handle (an IDaxNode): false for anything else.
  static bool GetNodeSelectorFromHandle(IDispatch* handle, CNodeSelector& position);
  // A new node handle on a copy of the POR, and the POR offset.
  long GetPOR(IDispatch** node, long* offset);
  // 20 when the handle is not in the current document or renders no text, 21 for a negative offset; the
  // offset is cut to the rendering's last character.
  long SetPOR(IDispatch* node, long offset);
  // Back to the document's start (never fails once documents exist): FIRST/NEXT settle forward, the others
  // backward; a move past either end leaves the POR on the document element.
  long ResetPOR(long direction);
  // 0 and true/false: whether the ordinal's position was found.
  long SetPORFromOrdinal(const CNodeOrdinal& ordinal, bool& found);
  long MovePorToSelection();
  // The activatable element at or above the POR as a node handle; null when there is none.
  long GetActivateableNode(IDispatch** node);
  // Terse, then full, then terse again at one position; a frame set adds the frame's number.
  long RenderWhereAmI(CDaxString& text);
  long CoveringTitle(IDispatch* node, CDaxString& title);
  long CollectMarkAsync(long cookie);
  long CollectSelectionAsync(long cookie);
  // Puts two positions (with their offsets) in document order.
  static void OrderPositions(CNodeSelector& first, long& firstOffset, CNodeSelector& second, long& secondOffset);
  // The page selection of the current document made from two node handles and shown; false when it cannot be.
  bool SetSelection(IDispatch* begin, long beginOffset, IDispatch* end, long endOffset);
  // The event masks: false without a current document or when nothing is found or written.
  bool CollectEventHandlers(long& mask);
  bool GetActivateableEvents(long& mask);
  bool PutActivateableEvents(long mask);
  bool IsProgrammaticEvent();
  bool IsTabIndexPresented();
  // Fills the record from the entry field at the POR.
  long ConfigureFormSubmission(CFormSubmission& record);
  // Submits in the current page, or (without one) goes to "about:blank" and submits once that page has been
  // discovered. 17 without a browser control.
  long RunFormSubmission(const CFormSubmission& record, const CDaxString& text);
  long SubmitForm();
  // Discovery calls it once the documents exist: a pending submission is used up here, and runs only in the
  // "about:blank" page the core went to for it; its failure is reported as Error.
  void RunPendingSubmission();
  bool IsSubmissionPending() const { return submissionPending_; }
  // Every model remembers its position for its page (before history moves and at unload); the code of the
  // last failure, else 0.
  long SavePageState();

  // Relayed by the page-event sinks. Routing makes the frame current, moves the POR to the event's SELECT or
  // TEXTAREA, else to the clicked point, and raises NewPOR: 17 without documents, a model failure's code.
  long RouteMouseEvent(IHTMLEventObj* event, long frameIndex);
  void OnPageMouseButton(IHTMLEventObj* event, CZelDom* dom, bool down);
  // The frame becomes current, the POR moves to the event's source element, NewPOR.
  void OnPageEventAtFrame(IHTMLEventObj* event, long frameIndex);
  // The page stopped loading (the document sink's onstop), its refreshes with it.
  void OnPageStop();
  // The page-event sinks of a model (CHTMLDocEvents, CHTMLElementEvents).
  IPageEventSink* ConnectDocumentEvents(CZelDom* dom, long frameIndex) override;
  IPageEventSink* ConnectElementEvents(IHTMLElement* element, CZelDom* dom) override;

 private:
  // Takes what the pending slot holds (the slot becomes empty); `abort` tells the abort marker.
  CWorkItem* TakePending(bool* abort);
  long QueueOnCurrent(CWorkItem* (*make)(CZelDom*, long, CCollector*), long cookie);
  bool CanStep(const CWorkItem* item) const;
  void DeleteDoomed();
  static int& LiveCores();

  IWebBrowser2* browser_ = nullptr;
  CDaxSettings* settings_ = nullptr;
  IDaxBrowser* owner_ = nullptr;

  mutable std::mutex lock_;  // guards busy_, pending_ and pendingAbort_
  bool busy_ = false;
  CWorkItem* pending_ = nullptr;
  bool pendingAbort_ = false;
  CWorkItem* running_ = nullptr;  // only Run (and the destructor) use it
  bool inRun_ = false;
  bool stepping_ = false;

  std::vector<IHTMLDocument2*> documents_;  // one reference each
  std::vector<CZelDom*> doms_;              // owned, parallel to documents_
  // The top document of the last discovery, its address and every document it walked (also those whose model
  // could not be built), in its order; none after a failed one.
  zelora::com::ComPtr<IUnknown> topDocument_;
  CDaxString discoveredAddress_;
  std::vector<zelora::com::ComPtr<IUnknown>> discovered_;
  long currentFrame_ = 0;
  bool frameSet_ = false;
  CDaxString pageTitle_;
  CDaxString pageAddress_;
  bool markSet_ = false;
  CNodeSelector markPosition_;
  long markOffset_ = 0;
  bool highlighting_ = false;
  BYTE highlightStyle_ = 0;
  bool historyNavigation_ = false;
  bool refreshRequested_ = false;
  CBrowserEventSink* sink_ = nullptr;           // one reference; null in page-script use
  std::vector<CZelDom*> doomed_;                 // models destroyed during a step, deleted after it
  std::vector<IHTMLDocument2*> doomedDocuments_;  // and their documents (one reference each)

  // Operations on the current document.
  CNodeSelector lastWhereAmI_;
  bool terse_ = false;
  bool submissionPending_ = false;
  std::unique_ptr<CFormSubmission> formSubmission_;
  CDaxString pendingSubmit_;
};
