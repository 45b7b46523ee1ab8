// CDaxBrowserEventSink: the page reader's receiver of the component's events (DDaxBrowserEvents). A command
// target with a dispatch map by DISPID; each event becomes a call of the page reader, and for the page's key and
// mouse events the reader's answer is written into the event object's returnValue. The component raises the
// page's mouse-up as DISPID 6 and its mouse-move as 7; the map binds them by those numbers.
//
// The sink is reference counted: the component holds one reference while it is advised, the page reader the
// creator's. The reader calls Disconnect and then releases its reference; after Disconnect no event reaches it.
#pragma once

#include "dax/com/OrvDaxLib.h"
#include "html/events.h"
#include "mfc/Automation.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CPageReader;

class CDaxBrowserEventSink : public CCmdTarget {
 public:
  // Takes a reference on the browser and advises the sink on its events.
  CDaxBrowserEventSink(CPageReader* owner, IDaxBrowser* browser);
  ~CDaxBrowserEventSink() override;

  bool IsConnected() const { return cookie_ != 0; }
  // Unadvises (once) and forgets the owner.
  void Disconnect();

 protected:
  void OnFireError(long error);
  void OnKeyDown(IDispatch* event);
  void OnKeyUp(IDispatch* event);
  void OnMouseClick(IDispatch* event);
  void OnMouseDown(IDispatch* event);
  void OnMouseUp(IDispatch* event);
  void OnMouseMove(IDispatch* event);
  void OnNewDocuments(BSTR address);
  void OnPacketsReady(long cookie, IDispatch* collection, long flags);
  void OnNewPor();
  void OnLocalNavigation();
  void OnUnload();
  void OnWindowClosing();
  void OnRunRequest(long milliseconds);
  void OnSpeakEmbedded(long window);
  void OnMoveWindow(long x, long y);
  void OnResizeWindow(long cx, long cy);
  void OnSelectChange();
  void OnSelectClose();
  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

 private:
  // Gives the page event to one of the reader's event operations and writes its answer into returnValue.
  void HandlePageEvent(IDispatch* event, bool (CPageReader::*handler)(IHTMLEventObj*));

  CPageReader* owner_;
  IDaxBrowser* browser_;
  DWORD cookie_ = 0;
};

ZELORA_API_END
