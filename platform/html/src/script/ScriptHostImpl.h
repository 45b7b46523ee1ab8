// The script host's state and the helpers its parts share: text crossing to the engine, the page object
// behind a wrapper, function objects, wrappers' kinds and traps, and the globals of a document.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "ScriptHost.h"
#include "Document.h"
#include "DomAccess.h"
#include "NodeObject.h"
#include "Out.h"
#include "duktape.h"
#include "html/html.h"
#include "win/user.h"

namespace zelora::html {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

struct ScriptHost::Impl {
  ScriptHost* host = nullptr;
  duk_context* ctx = nullptr;
  struct Timer {
    Document* document;
    ComVariant code;
    LONG ms;
    bool repeat;
  };
  std::map<LONG, Timer> timers;
  LONG nextTimer = 1;
  struct Compiled {
    std::u16string text;
    ComPtr<IDispatch> function;
  };
  std::map<std::tuple<Document*, NodeId, std::u16string>, Compiled> handlers;
  int nextFunction = 1;
  std::map<Document*, int> documents;  // document → its number in the stash
  int nextDocument = 1;

  // The document's global (its thread), made on first use; null when it could not be made.
  // `running`: the context whose script asks, when one runs (a new global is made from it: the heap's own
  // context cannot call while another runs).
  duk_context* Global(Document* document, duk_context* running = nullptr);
  void SetUpGlobal(duk_context* g, Document* document);
  void PushWrapper(duk_context* c, IUnknown* object, Document* document);
  void PushVariant(duk_context* c, const VARIANT& v, Document* document);
  ComVariant ToVariant(duk_context* c, duk_idx_t i, Document* document);
  ComPtr<IDispatch> FunctionObject(duk_context* c, duk_idx_t i, Document* document);
  bool PushFunction(duk_context* c, int id);
  // Runs the function at the top of c's stack with this (below it) and n arguments (above it) in a protected
  // call: on an error, the error goes to onerror or is recorded; false then.
  bool Call(duk_context* c, Document* document, duk_idx_t nargs, bool method);
  void ReportError(duk_context* c, Document* document);
  void Record(Document* document, std::u16string kind, std::u16string text) {
    if (host->callbacks().record) host->callbacks().record(document, std::move(kind), std::move(text));
  }
};

namespace script {

// Text between UTF-16 and the engine's strings (CESU-8: each UTF-16 unit on its own).
void PushText(duk_context* ctx, std::u16string_view s);
std::u16string Utf16(const char* p, size_t n);
// Pushes the text of UTF-8 bytes, as PushText(Utf16(bytes)) would: ASCII bytes are the engine's string as
// they stand.
void PushUtf8(duk_context* ctx, std::string_view bytes);
// The text of a value (the value itself stays as it is).
std::u16string GetText(duk_context* ctx, duk_idx_t i);
std::string Key(duk_context* ctx, duk_idx_t i);

// Hidden properties of a wrapper's target.
inline constexpr const char* kPtr = DUK_HIDDEN_SYMBOL("p");
inline constexpr const char* kDoc = DUK_HIDDEN_SYMBOL("d");
// The global's listener functions (addEventListener, removeEventListener) and its maker of class lists.
inline constexpr const char* kAddListener = DUK_HIDDEN_SYMBOL("addListener");
inline constexpr const char* kRemoveListener = DUK_HIDDEN_SYMBOL("removeListener");
inline constexpr const char* kClassList = DUK_HIDDEN_SYMBOL("classList");
inline constexpr const char* kFnId = DUK_HIDDEN_SYMBOL("f");
// The heap stash's lists of the window functions that carry each document, by the document's address.
inline constexpr const char* kDocumentFunctions = "documentFunctions";

ScriptHost* HostOf(duk_context* ctx);
inline ScriptHost::Impl& ImplOf(duk_context* c) { return HostOf(c)->impl(); }
// The page object behind a wrapper (no reference), and its document.
IUnknown* ObjectOf(duk_context* ctx, duk_idx_t i, Document** doc = nullptr);
IUnknown* This(duk_context* ctx, Document** doc = nullptr);
Document* CurrentDocument(duk_context* ctx);

// ---- Function objects: script functions as IDispatch (handlers, timers, on... properties) ----

class ScriptFunction final : public com::Implements<IDispatch> {
 public:
  ScriptFunction(std::weak_ptr<ScriptHost> host, Document* document, int id)
      : host_(std::move(host)), doc_(document), id_(id) {}
  int Id() const { return id_; }
  const std::weak_ptr<ScriptHost>& Host() const { return host_; }

  ZELORA_HTML_NO_TYPE_INFO
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override;

  // The element the handler belongs to (its this), when it is one.
  void SetThis(IDispatch* element) { this_ = element; }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override;

 private:
  std::weak_ptr<ScriptHost> host_;
  Document* doc_;
  int id_;
  ComPtr<IDispatch> this_;
};

ScriptFunction* AsScriptFunction(IUnknown* p);

// ---- Kinds of page objects ----

enum class Kind { kOther, kElement, kNode, kDocument, kWindow, kStyle, kEvent, kCollection, kChildren, kRect,
                  kLocation };

Kind KindOf(IUnknown* p);
// Ends the page's script when its documents used all the memory they may (raises the engine's error).
int RefuseGrowth(duk_context* c);
// The kind of a wrapper's target.
Kind KindOf(duk_context* c, duk_idx_t target);
// Finalizer of a wrapper's target: drops its reference on the page object.
int Finalize(duk_context* ctx);
// The proxy's traps (target, key, value/receiver).
int TrapGet(duk_context* c);
int TrapSet(duk_context* c);
int TrapHas(duk_context* c);

}  // namespace script
}  // namespace zelora::html
