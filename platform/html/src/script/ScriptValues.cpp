// Script values: text crossing to the engine, the page object behind a wrapper, script functions as IDispatch, and VARIANTs to and from the engine.
#include "ScriptHostImpl.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <tuple>

#include "win/text.h"

namespace zelora::html {
namespace script {

// ---- Text between UTF-16 and the engine's strings (CESU-8: each UTF-16 unit on its own) ----

void PushText(duk_context* ctx, std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  duk_push_lstring(ctx, out.data(), out.size());
}

namespace {

bool IsAscii(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t any = 0;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    any |= word;
  }
  for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
  return (any & 0x8080808080808080ull) == 0;
}

}  // namespace

void PushUtf8(duk_context* ctx, std::string_view bytes) {
  if (IsAscii(bytes)) {
    duk_push_lstring(ctx, bytes.data(), bytes.size());
    return;
  }
  PushText(ctx, Utf16(bytes.data(), bytes.size()));
}

std::u16string Utf16(const char* p, size_t n) {
  std::u16string out;
  out.reserve(n);
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    uint32_t cp;
    size_t len;
    if (c < 0x80) cp = c, len = 1;
    else if ((c & 0xE0) == 0xC0 && i + 1 < n) cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F), len = 2;
    else if ((c & 0xF0) == 0xE0 && i + 2 < n) cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), len = 3;
    else if ((c & 0xF8) == 0xF0 && i + 3 < n)
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F), len = 4;
    else cp = 0xFFFD, len = 1;
    i += len;
    win::PutUtf16(cp, std::back_inserter(out));
  }
  return out;
}

// The text of a value (the value itself stays as it is).
std::u16string GetText(duk_context* ctx, duk_idx_t i) {
  duk_dup(ctx, i);
  duk_size_t n = 0;
  const char* p = duk_safe_to_lstring(ctx, -1, &n);
  std::u16string text = Utf16(p, n);
  duk_pop(ctx);
  return text;
}

std::string Key(duk_context* ctx, duk_idx_t i) {
  duk_size_t n = 0;
  const char* p = duk_get_lstring(ctx, i, &n);
  return p ? std::string(p, n) : std::string();
}


ScriptHost* HostOf(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, "host");
  auto* h = static_cast<ScriptHost*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return h;
}

// The page object behind a wrapper (no reference), and its document.
IUnknown* ObjectOf(duk_context* ctx, duk_idx_t i, Document** doc) {
  if (!duk_is_object(ctx, i)) return nullptr;
  duk_get_prop_string(ctx, i, kPtr);
  auto* p = static_cast<IUnknown*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  if (doc) {
    duk_get_prop_string(ctx, i, kDoc);
    *doc = static_cast<Document*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
  }
  return p;
}

IUnknown* This(duk_context* ctx, Document** doc) {
  duk_push_this(ctx);
  IUnknown* p = ObjectOf(ctx, -1, doc);
  duk_pop(ctx);
  if (!p) (void)duk_type_error(ctx, "not a page object");
  return p;
}

Document* CurrentDocument(duk_context* ctx) {
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, kDoc);
  auto* d = static_cast<Document*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return d;
}


ZELORA_DEFINE_GUID(IID_ZeloraScriptFunction, "9A4C2E71-0B35-4F8E-A6D2-7C1E5B3F9D20");

HRESULT ScriptFunction::QueryExtraInterface(REFIID iid, void** ppv) {
  if (iid == IID_ZeloraScriptFunction) {
    AddRef();
    *ppv = this;
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT ScriptFunction::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                               UINT*) {
  if (result) VariantInit(result);
  if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
  auto host = host_.lock();
  if (!host) return E_FAIL;
  ScriptHost::Impl& impl = host->impl();
  ScriptEngine::Entry entry(host->Engine());
  if (!entry) return E_FAIL;
  duk_context* c = impl.Global(doc_);
  bool ok = false;
  if (c && impl.PushFunction(c, id_)) {
    // A caller may name the function's `this` (an element whose handler it is): named arguments come first.
    const VARIANT* named = params && params->cNamedArgs == 1 && params->cArgs >= 1 && params->rgdispidNamedArgs &&
                                   params->rgdispidNamedArgs[0] == kDispidThis && params->rgvarg[0].vt == VT_DISPATCH
                               ? &params->rgvarg[0]
                               : nullptr;
    if (this_) impl.PushWrapper(c, this_.Get(), doc_);
    else if (named && named->pdispVal) impl.PushWrapper(c, named->pdispVal, doc_);
    else duk_push_global_object(c);
    UINT n = params ? params->cArgs - (named ? 1 : 0) : 0;
    const VARIANT* positional = params ? params->rgvarg + (named ? 1 : 0) : nullptr;
    for (UINT i = 0; i < n; ++i) impl.PushVariant(c, positional[n - 1 - i], doc_);  // arguments come reversed
    ok = impl.Call(c, doc_, static_cast<duk_idx_t>(n), true);
    if (ok && result) {
      ComVariant v = impl.ToVariant(c, -1, doc_);
      v.Detach(result);
    }
    duk_pop(c);
  }
  return ok ? S_OK : E_FAIL;
}

ScriptFunction* AsScriptFunction(IUnknown* p) {
  return com::ImplementationOf<ScriptFunction>(p, IID_ZeloraScriptFunction);
}


}  // namespace script

using namespace script;

bool ScriptHost::Impl::PushFunction(duk_context* c, int id) {
  duk_push_heap_stash(c);
  duk_get_prop_string(c, -1, "functions");
  bool found = duk_get_prop_index(c, -1, static_cast<duk_uarridx_t>(id)) != 0;
  duk_remove(c, -2);
  duk_remove(c, -2);
  if (!found) duk_pop(c);
  return found;
}

ComPtr<IDispatch> ScriptHost::Impl::FunctionObject(duk_context* c, duk_idx_t i, Document* document) {
  i = duk_normalize_index(c, i);
  // The same function always gives the same object.
  duk_get_prop_string(c, i, kFnId);
  int id = duk_get_int_default(c, -1, 0);
  duk_pop(c);
  if (!id) {
    id = nextFunction++;
    duk_push_int(c, id);
    duk_put_prop_string(c, i, kFnId);
    duk_push_heap_stash(c);
    duk_get_prop_string(c, -1, "functions");
    duk_dup(c, i);
    duk_put_prop_index(c, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_2(c);
  }
  ComPtr<IDispatch> f;
  com::CreateInstanceOf<ScriptFunction>(nullptr, IID_IDispatch, reinterpret_cast<void**>(f.Out()),
                                        host->weak_from_this(), document, id);
  return f;
}

void ScriptHost::Impl::PushVariant(duk_context* c, const VARIANT& v, Document* document) {
  const VARIANT* p = &v;
  if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
  switch (p->vt) {
    case VT_EMPTY: duk_push_undefined(c); return;
    case VT_NULL: duk_push_null(c); return;
    case VT_BOOL: duk_push_boolean(c, p->boolVal != VARIANT_FALSE); return;
    case VT_BSTR: PushText(c, com::BstrView(p->bstrVal)); return;
    case VT_DISPATCH:
    case VT_UNKNOWN: PushWrapper(c, p->punkVal, document); return;
    default: {
      ComVariant r8;
      if (SUCCEEDED(VariantChangeType(&r8, p, 0, VT_R8))) duk_push_number(c, r8.dblVal);
      else duk_push_undefined(c);
    }
  }
}

ComVariant ScriptHost::Impl::ToVariant(duk_context* c, duk_idx_t i, Document* document) {
  switch (duk_get_type(c, i)) {
    case DUK_TYPE_UNDEFINED: return ComVariant();
    case DUK_TYPE_NULL: {
      ComVariant v;
      v.vt = VT_NULL;
      return v;
    }
    case DUK_TYPE_BOOLEAN: return ComVariant(duk_get_boolean(c, i) != 0);
    case DUK_TYPE_NUMBER: {
      double d = duk_get_number(c, i);
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2147483647.0) return ComVariant(static_cast<LONG>(d));
      ComVariant v;
      v.vt = VT_R8;
      v.dblVal = d;
      return v;
    }
    case DUK_TYPE_STRING: return ComVariant(GetText(c, i));
    case DUK_TYPE_OBJECT: {
      if (duk_is_function(c, i)) return ComVariant(FunctionObject(c, i, document).Get());
      if (IUnknown* p = ObjectOf(c, i)) {
        ComPtr<IDispatch> d = As<IDispatch>(p);
        return ComVariant(d.Get());
      }
      return ComVariant(GetText(c, i));
    }
    default: return ComVariant();
  }
}

}  // namespace zelora::html
