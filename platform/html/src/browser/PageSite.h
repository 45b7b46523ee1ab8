// The page host the browser control gives each document it shows: the events of the page (the climb through
// handlers and connection points, window.event), the default actions of clicks, focus and activation,
// form submission, navigation asked by the page, script that is recorded instead of run, and the connection
// points of the document, its elements and its window.
//
// The site lives inside its document (the document holds it), so it never holds a reference to its own
// document or its nodes: it keeps their identities as plain pointers, valid while the document lives.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "EventObject.h"
#include "EventTable.h"
#include "com/connection.h"
#include "html/browser.h"
#include "html/page.h"

namespace zelora::html {

class BrowserCore;
struct Frame;

class Document;
class ScriptHost;

class PageSite final : public PageHost {
 public:
  PageSite(std::weak_ptr<BrowserCore> core, std::weak_ptr<Frame> frame);
  ~PageSite() override;

  // Ties the site to its document (after SetPageHost).
  void Attach(IHTMLDocument2* document);
  // The document no longer shows in its frame: events still reach its sinks, but nothing it asks navigates.
  void Deactivate() { shown_ = false; }

  // ---- Events ----
  // Raises an event at src (null for the document itself) through handlers and sinks; false when cancelled.
  bool Raise(IHTMLElement* src, const EventInfo& info, EventObject* event);
  // Raises a window event (load, unload, resize) on the document's window.
  void RaiseWindowEvent(std::u16string_view type);
  // Raises the document's onstop.
  void RaiseStop();
  // A click at an element with its default action (also for clicks of the page window's mouse, whose input
  // message the click's event carries).
  HRESULT ClickAt(IHTMLElement* element, LONG x, LONG y, LONG button, const MSG* inputMessage = nullptr);
  // The element with the focus (or the active element), else null.
  IHTMLElement* Focused() const { return focused_ ? focused_ : activeElement_; }

  // ---- Connection points (see PageTearOff) ----
  com::ConnectionPoint* DocumentPoint();
  com::ConnectionPoint* WindowPoint();
  com::ConnectionPoint* ElementPoint(IUnknown* element);
  IUnknown* DocumentIdentity() const { return docIdentity_; }
  IUnknown* WindowIdentity() const { return windowIdentity_; }
  IHTMLDocument2* Document() const { return doc_; }

  // ---- PageHost ----
  HRESULT Click(IHTMLElement* element) override;
  HRESULT FireEvent(IDispatch* target, BSTR eventName, VARIANT* eventObject, VARIANT_BOOL* cancelled) override;
  HRESULT CreateEventObject(VARIANT* from, IHTMLEventObj** eventObject) override;
  HRESULT GetEvent(IHTMLEventObj** eventObject) override;
  HRESULT Submit(IHTMLFormElement* form) override;
  void Focus(IHTMLElement* element) override;
  void Blur(IHTMLElement* element) override;
  void Activate(IHTMLElement* element) override;
  HRESULT InvokeHandler(IHTMLElement* element, std::u16string_view name, std::u16string_view script) override;
  HRESULT CompileHandler(IHTMLElement* element, std::u16string_view name, std::u16string_view script,
                         IDispatch** function) override;
  HRESULT SetInterval(BSTR expression, LONG msec, VARIANT* language, LONG* timerID) override;
  HRESULT ClearInterval(LONG timerID) override;
  HRESULT ForUser(const std::function<HRESULT()>& run) override;
  HRESULT Navigate(std::u16string_view url) override;
  HRESULT OpenWindow(std::u16string_view url, std::u16string_view target, bool* opened) override;
  HRESULT Replace(std::u16string_view url) override;
  HRESULT GoHistory(LONG delta) override;
  HRESULT ExecScript(BSTR code, BSTR language, VARIANT* result) override;
  bool ViewportSize(LONG* width, LONG* height) override;
  LONG ZoomPercent() override;
  HRESULT QueryPageObject(IUnknown* object, REFIID iid, void** ppv) override;
  HRESULT ExecCommand(std::u16string_view command, bool showUI, const VARIANT& value, bool* done) override;
  void FramesChanged() override;

  // Opens a link of this page in a new window, as a link with the target "_blank" does.
  void OpenInNewWindow(IHTMLElement* link, const std::u16string& href);

  // ---- The document's command target and window ----
  HRESULT ViewSource();
  HWND PageWindow() const;

 private:
  HRESULT NavigateFromScript(std::u16string_view url, std::u16string_view target, LONG flags, bool* opened);
  void CallHandler(IHTMLElement* element, const EventInfo& info, EventObject* event);
  void CallSinks(com::ConnectionPoint* point, DISPID id, EventObject* event);
  bool RaiseSimple(IHTMLElement* element, std::u16string_view type);
  void DefaultAction(IHTMLElement* element);
  void SubmitForm(IHTMLFormElement* form, IHTMLElement* submitter, bool raiseSubmit);
  void FollowLink(IHTMLElement* link, const std::u16string& href);
  void Record(ScriptRecord::Kind kind, std::u16string name, std::u16string code, IHTMLElement* element);
  std::u16string BaseTarget();
  // The page's script host while this page is shown, and this page's document.
  ScriptHost* Script(html::Document** document);

  std::weak_ptr<BrowserCore> core_;
  std::weak_ptr<Frame> frame_;
  bool shown_ = true;
  IHTMLDocument2* doc_ = nullptr;
  IUnknown* docIdentity_ = nullptr;
  IUnknown* windowIdentity_ = nullptr;
  IHTMLElement* focused_ = nullptr;  // the element that has the focus (plain: a node of this document)
  IHTMLElement* activeElement_ = nullptr;  // the active element
  uint64_t focusChanges_ = 0;
  std::unique_ptr<com::ConnectionPoint> documentPoint_, windowPoint_;
  std::map<IUnknown*, std::unique_ptr<com::ConnectionPoint>> elementPoints_;
};

}  // namespace zelora::html
