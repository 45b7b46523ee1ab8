// The page script host of one top-level page: one engine heap (ScriptEngine) with one global per document,
// the page's objects bound to script (window, document, navigator, location, elements, text nodes, styles,
// collections, events, timers), handlers compiled from the markup on first use, and window.onerror.
//
// What a page gets: its own documents and nothing else. There is no ActiveXObject, no XMLHttpRequest, fetch or
// WebSocket, no file or process access and no "Duktape" global; location changes go through the browser's
// navigation, which keeps a network page away from file: addresses.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ScriptEngine.h"
#include "Tree.h"
#include "html/browser.h"

namespace zelora::html {

class Document;

// The named argument of a call of a page's function that gives it its `this` (the element whose handler it is).
constexpr DISPID kDispidThis = -613;

class ScriptHost : public std::enable_shared_from_this<ScriptHost> {
 public:
  struct Callbacks {
    // An alert, an uncaught error or a limit that ended a script: what the browser records.
    std::function<void(Document*, std::u16string kind, std::u16string text)> record;
    // location = "..." and location.href = "...".
    std::function<void(Document*, std::u16string url)> navigate;
    // window.moveTo, moveBy (move), resizeTo and resizeBy: the position or size, absolute or by how much.
    std::function<void(Document*, bool move, bool by, LONG x, LONG y)> placeWindow;
    // alert, confirm and prompt: the dialog shown to the page's user; true when they chose OK, with prompt's
    // text in *answer (which holds its starting text). Null: no dialog is shown.
    std::function<bool(Document*, PageDialog kind, const std::u16string& text, std::u16string* answer)> dialog;
    // The window whose timers carry the page's timers (null: no timers).
    HWND timerWindow = nullptr;
  };

  static std::shared_ptr<ScriptHost> Create(const ScriptLimits& limits, Callbacks callbacks);
  ~ScriptHost();

  // Runs a script of the document: a SCRIPT element, execScript, a javascript: address, a timer's text.
  // Errors go to window.onerror, else they are recorded; the result is E_FAIL after an error.
  HRESULT Run(Document* document, std::u16string_view code, std::u16string_view url, VARIANT* result);
  // A script file's bytes (UTF-8).
  HRESULT RunBytes(Document* document, std::string_view bytes, std::u16string_view url);
  // The function object of an element's handler text (compiled on first use, again when the text changed),
  // called with DISPID_VALUE; its answer is the handler's return value.
  HRESULT Handler(Document* document, NodeId element, std::u16string_view name, std::u16string_view text,
                  IDispatch** function);
  // Timers: code is handler text (VT_BSTR) or a function object (VT_DISPATCH). Once the page's script has
  // used its share of time (ScriptEngine) every timer is cleared and no new one is set.
  HRESULT SetTimer(Document* document, const VARIANT& code, LONG ms, bool repeat, LONG* id);
  HRESULT ClearTimer(LONG id);
  // alert, confirm or prompt of the document's script, shown as html/browser.h says: whether the user chose
  // OK, with prompt's text in *answer (its starting text on entry). Not shown: false.
  bool Ask(Document* document, PageDialog kind, std::u16string text, std::u16string* answer);
  // While one lives, the script that runs does what the page's user asked for (a handler of their click, key or
  // change, a javascript: address they followed, the host's own script): it may open a window, and a page it
  // sends them to is an entry of the history. Script that runs by itself (as the page loads, from a timer, in a
  // handler of an event raised by script) may do neither. Made only when no script runs.
  class UserAction {
   public:
    explicit UserAction(ScriptHost* host) {
      if (host && !host->engine_.Entered()) host_ = host->shared_from_this();  // the script may let go of it
      if (host_) ++host_->userActions_;
    }
    ~UserAction() {
      if (host_) --host_->userActions_;
    }
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;

   private:
    std::shared_ptr<ScriptHost> host_;
  };
  bool ForUser() const { return userActions_ > 0 && engine_.Entered(); }
  // Whether a dialog of the page is open; its timers wait meanwhile.
  bool DialogOpen() const { return dialogOpen_; }
  // The document's wrappers let go of their page objects (the frame shows another page).
  void DropDocument(Document* document);
  // Ends the page's script for good: the running entry ends as at a limit (recorded with the reason), the
  // timers stop and nothing runs again.
  void EndScript(std::u16string reason);

  ScriptEngine& Engine() { return engine_; }
  const Callbacks& callbacks() const { return callbacks_; }

  // For the binding (ScriptHost.cpp).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  ScriptHost(const ScriptLimits& limits, Callbacks callbacks);
  static void CALLBACK OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  void FireTimer(LONG id);
  // False (the timers stopped and the stop recorded once) when the page's script used its share of time.
  bool TimersAllowed(Document* document);
  // Runs the code pushCode pushes, as Run does.
  HRESULT RunCode(Document* document, const std::function<void(duk_context*)>& pushCode, std::u16string_view url,
                  VARIANT* result);
  // Compiles the text (and its address) at the top of g's stack into a function, or an error.
  bool Compile(duk_context* g, unsigned flags);

  ScriptEngine engine_;
  bool timersStopped_ = false;
  bool dialogOpen_ = false;
  int userActions_ = 0;
  bool dialogsEnded_ = false;  // the page asked for dialog after dialog: none is shown again
  int dialogRun_ = 0;          // dialogs in a row, each asked for soon after the one before closed
  uint64_t dialogClosed_ = 0;  // when the last one closed (the window layer's clock)
  Callbacks callbacks_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zelora::html
