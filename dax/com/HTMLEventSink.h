// CHTMLEventSink: what the page-event sinks share. Each is a small dispatch object advised on one event
// interface of a page object (its document, its root element or its window); the page calls Invoke with the
// event's DISPID and no arguments, the window's current event object being the event. An event the sink does
// not handle is answered S_OK.
//
// Life: the sinks are reference counted. Their owner (the document model, or the browser-control sink for the
// window sink) holds one reference and ends it with Disconnect, which unadvises the sink, lets go of its
// source and forgets the core and model. While the page calls a sink, the sink holds itself and the browser
// object of its core, so that a host which rebuilds the documents or lets go of the browser object from inside
// an event frees nothing that is still running; after each call out to the host a sink checks that it is still
// connected before it touches its model or core again. Every sink holds the module.
#pragma once

#include "com/connection.h"
#include "com/object.h"
#include "dax/com/CollectorServices.h"
#include "dax/com/DaxModuleLock.h"
#include "html/events.h"

class CCollector;

class CHTMLEventSink : public zelora::com::Implements<IDispatch>, public IPageEventSink {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

  // Only the document sink keeps the mark of the component's own events.
  void SetProgrammaticEvent() override {}
  void ClearProgrammaticEvent() override {}
  bool IsProgrammaticEvent() const override { return false; }
  void Disconnect() override;

  bool IsConnected() const { return connection_.IsConnected(); }

 protected:
  CHTMLEventSink(REFIID eventIid, CCollector* core);
  ~CHTMLEventSink() override = default;

  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override;
  // Advises the sink on the source's connection point of its event interface. A source without IUnknown
  // throws CDomException; a source without that connection point leaves the sink silent.
  void Advise(IUnknown* source);
  // Handles one event; `result` may be null.
  virtual void HandleEvent(DISPID id, VARIANT* result) = 0;
  // The owner let go: the sink drops its pointers to the model.
  virtual void Forget() {}
  // Still connected to a living core (false once the owner disconnected the sink).
  bool Live() const { return core_ != nullptr; }

  // The window's current event; null outside an event.
  static zelora::com::ComPtr<IHTMLEventObj> EventOf(IHTMLWindow2* window);
  static zelora::com::ComPtr<IHTMLEventObj> EventOf(IHTMLDocument2* document);
  // Lets the page's default action go on (allow) or cancels it. Allowing never undoes a cancel that a handler
  // of the page already made.
  static void SetReturnValue(IHTMLEventObj* event, bool allow);
  // Whether the event's returnValue is VARIANT_TRUE.
  static bool ReturnsTrue(IHTMLEventObj* event);
  // The tag name of the event's source element (upper case as the page gives it); empty when there is none.
  static std::u16string SourceTag(IHTMLEventObj* event);

  CCollector* core_ = nullptr;

 private:
  CDaxModuleLock moduleLock_;
  IID eventIid_;
  zelora::com::ComPtr<IUnknown> source_;
  zelora::com::Connection connection_;
};
