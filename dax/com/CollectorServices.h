// ICollectorServices: what the page element model and the document model ask of the browser core (CCollector).
// The core implements it; until the core exists the models are built and tested against a test double
// (tests/support/include/testsupport/FakeCollector.h). Every call runs on the thread that owns the browser objects.
//
// Events: the Fire... calls raise the events of DDaxBrowserEvents on behalf of the models (DISPIDs in
// DAX_EVENT_DISPID): PacketsReady with the cookie, collection and flags unchanged (flags: 2 first collection
// of a request, 1 the last, 4 together with 1 an abandoned request; each work item says which it sends), Error
// with a DAXERR code as given, LocalNavigation (the core then records the navigation, saving every model's
// position), SpeakEmbedded with a window handle as a plain VT_I4 (may be null), the window-resize and the
// SELECT-change notices.
#pragma once

#include <memory>

#include "com/com.h"
#include "dax/com/OrvDaxLib.h"
#include "dax/model/DaxString.h"
#include "dax/model/DomException.h"
#include "win/types.h"

class CWorkItem;
class CZelDom;
struct IHTMLDocument2;
struct IHTMLElement;

// A page-event sink that the core connects for a document model: the document events sink of a model, or the
// sink on a page's root element. Sinks are reference counted: the owner holds one reference through a
// PageEventSinkPtr, whose reset disconnects the sink and drops that reference; a call into the sink from the
// page keeps it alive until the call returns.
class IPageEventSink {
 public:
  // Marks the next document event as raised by the component itself (set just before every fireEvent and
  // click the element nodes perform). While it is set the sink does not pass mouse-down, mouse-up,
  // mouse-move and click on to the host; the next document event the sink handles clears it.
  virtual void SetProgrammaticEvent() = 0;
  // Clears the mark: the element nodes call it when their own fireEvent or click has returned, so that an
  // activation that raised no document event cannot swallow the next click of the user.
  virtual void ClearProgrammaticEvent() = 0;
  virtual bool IsProgrammaticEvent() const = 0;
  // Stops listening to the page and drops the owner's reference.
  virtual void Disconnect() = 0;

 protected:
  virtual ~IPageEventSink() = default;
};

struct PageEventSinkDisconnect {
  void operator()(IPageEventSink* sink) const {
    if (sink) sink->Disconnect();
  }
};
using PageEventSinkPtr = std::unique_ptr<IPageEventSink, PageEventSinkDisconnect>;

class ICollectorServices {
 public:
  ICollectorServices() : life_(std::make_shared<ICollectorServices*>(this)) {}
  ICollectorServices(const ICollectorServices&) : ICollectorServices() {}
  ICollectorServices& operator=(const ICollectorServices&) { return *this; }
  virtual ~ICollectorServices() { *life_ = nullptr; }

  // Names this core while it lives and null once it is gone: what outlives the core (the faces of its
  // documents, which the host may hold) reaches it only through this.
  std::shared_ptr<ICollectorServices*> GetLifeHandle() const { return life_; }

  // ---- Documents ----
  // The first model (in frame order) whose document is the same COM object (IUnknown identity); null when
  // none. The model stays owned by the core.
  virtual CZelDom* FindDocument(IHTMLDocument2* document) = 0;
  // Makes the first frame whose window name equals the target the current frame. Answers 0 (also when no
  // frame matches), the DAXERR code of a CDomException met on the way, or 17 without documents.
  virtual long SetCurrentFrameByName(const CDaxString& target) = 0;

  // ---- Work ----
  // Makes the item the pending work (a pending item that never ran is deleted) and asks the host for time
  // (RunRequest 0). The core owns the item from then on. Answers whether the core was busy before.
  virtual bool QueueWorkItem(CWorkItem* item) = 0;

  // ---- Events ----
  virtual void FirePacketsReady(long cookie, IDispatch* collection, long flags) = 0;
  virtual void FireError(long daxerr) = 0;
  virtual void FireLocalNavigation() = 0;
  virtual void FireSpeakEmbedded(HWND window) = 0;
  virtual void FireSelectChange() = 0;
  virtual void FireResizeWindow(long width, long height) = 0;
  // Raises Error with the code the exception translates to.
  virtual void ReportException(const CDomException& e) = 0;

  // ---- State the models read or set ----
  // The host's Highlighting switch: the element highlight is drawn only while it is on.
  virtual bool IsHighlighting() const = 0;
  // The highlight style byte: 1 character, 0 word.
  virtual BYTE GetHighlightStyle() const = 0;
  // True when the exact URL text is in the process-wide visited-address list.
  virtual bool IsVisitedUrl(const CDaxString& url) const = 0;
  // Set while the core rebuilds its models after a back, forward or refresh move: a new model restores the
  // remembered position instead of following the address's "#" target.
  virtual bool IsRestoringPosition() const = 0;
  // Page preparation found a META refresh that is due: the core reloads the page when the host next sets
  // AUTO_META_REFRESH_VAL.
  virtual void SetRefreshDue() = 0;
  // Submits an address through the PDF conversion service (PDF_CONVERT_STRING); answers a DAXERR code.
  virtual long RunPdfSubmission(const CDaxString& address) = 0;

  // ---- Page-event sinks ----
  // The sink on a model's document events (the model holds it and disconnects it at destruction).
  virtual IPageEventSink* ConnectDocumentEvents(CZelDom* dom, long frameIndex) = 0;
  // The sink on an element's events, with the model it reports to (held by the model likewise).
  virtual IPageEventSink* ConnectElementEvents(IHTMLElement* element, CZelDom* dom) = 0;

  // The DAXERR code reported for an exception or an internal error number: 1 to 5 give DAXERR_NAV_NoCurrent,
  // 6 to 17 the same number, 18 DAXERR_EmptyPage (19), 19 DAXERR_DOMMutated (18), 100 DAXERR_FormNotEntry,
  // 101 DAXERR_SearchNotFound; every other number, and the file-and-line form, DAXERR_Internal_Fail.
  static DAXERR ErrorFromCode(long code);
  static DAXERR ErrorFromException(const CDomException& e) { return ErrorFromCode(e.GetCode()); }

 private:
  std::shared_ptr<ICollectorServices*> life_;
};
