// VARIANT management and type conversion (the rules are listed in com/variant.h).
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"
#include "zelora/verify.h"

namespace {

bool IsSupportedBase(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_DATE: case VT_BOOL:
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: case VT_ERROR:
      return true;
    default:
      return false;
  }
}

// A valid type for a VARIANT: a supported base type, or VT_BYREF of one that has storage (or of VT_VARIANT).
bool IsValidType(VARTYPE vt) {
  if (vt & VT_BYREF) {
    VARTYPE base = vt & ~VT_BYREF;
    return base == VT_VARIANT || (base != VT_EMPTY && base != VT_NULL && IsSupportedBase(base));
  }
  return IsSupportedBase(vt);
}

void SetEmpty(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->llVal = 0;
}

// ---- Numbers ----------------------------------------------------------------------------------------------

struct Number {
  enum Kind { kInt, kUInt, kReal } kind = kInt;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  static Number OfInt(int64_t v) { return {kInt, v, 0, 0}; }
  static Number OfUInt(uint64_t v) { return {kUInt, 0, v, 0}; }
  static Number OfReal(double v) { return {kReal, 0, 0, v}; }
};

bool IsNumeric(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_DATE: case VT_BOOL:
      return true;
    default:
      return false;
  }
}

Number NumberOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: return Number::OfInt(v.cVal);
    case VT_UI1: return Number::OfInt(v.bVal);
    case VT_I2: return Number::OfInt(v.iVal);
    case VT_UI2: return Number::OfInt(v.uiVal);
    case VT_I4: return Number::OfInt(v.lVal);
    case VT_UI4: return Number::OfInt(v.ulVal);
    case VT_INT: return Number::OfInt(v.intVal);
    case VT_UINT: return Number::OfInt(v.uintVal);
    case VT_I8: return Number::OfInt(v.llVal);
    case VT_UI8: return Number::OfUInt(v.ullVal);
    case VT_R4: return Number::OfReal(v.fltVal);
    case VT_R8: return Number::OfReal(v.dblVal);
    case VT_DATE: return Number::OfReal(v.date);
    case VT_BOOL: return Number::OfInt(v.boolVal ? -1 : 0);
    default: return Number::OfInt(0);
  }
}

// Converts to a signed range [lo, hi]; reals round half to even.
HRESULT ToSigned(const Number& n, int64_t lo, int64_t hi, int64_t* out) {
  switch (n.kind) {
    case Number::kInt:
      if (n.i < lo || n.i > hi) return DISP_E_OVERFLOW;
      *out = n.i;
      return S_OK;
    case Number::kUInt:
      if (n.u > static_cast<uint64_t>(hi)) return DISP_E_OVERFLOW;
      *out = static_cast<int64_t>(n.u);
      return S_OK;
    case Number::kReal: {
      if (std::isnan(n.d)) return DISP_E_OVERFLOW;
      double r = std::nearbyint(n.d);
      if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return DISP_E_OVERFLOW;
      int64_t v = static_cast<int64_t>(r);
      if (v < lo || v > hi) return DISP_E_OVERFLOW;
      *out = v;
      return S_OK;
    }
  }
  ZELORA_UNREACHABLE();
}

HRESULT ToUnsigned(const Number& n, uint64_t hi, uint64_t* out) {
  switch (n.kind) {
    case Number::kInt:
      if (n.i < 0 || static_cast<uint64_t>(n.i) > hi) return DISP_E_OVERFLOW;
      *out = static_cast<uint64_t>(n.i);
      return S_OK;
    case Number::kUInt:
      if (n.u > hi) return DISP_E_OVERFLOW;
      *out = n.u;
      return S_OK;
    case Number::kReal: {
      if (std::isnan(n.d)) return DISP_E_OVERFLOW;
      double r = std::nearbyint(n.d);
      if (!(r >= 0 && r < 18446744073709551616.0)) return DISP_E_OVERFLOW;
      uint64_t v = static_cast<uint64_t>(r);
      if (v > hi) return DISP_E_OVERFLOW;
      *out = v;
      return S_OK;
    }
  }
  ZELORA_UNREACHABLE();
}

double ToDouble(const Number& n) {
  switch (n.kind) {
    case Number::kInt: return static_cast<double>(n.i);
    case Number::kUInt: return static_cast<double>(n.u);
    case Number::kReal: return n.d;
  }
  ZELORA_UNREACHABLE();
}

bool IsZero(const Number& n) {
  switch (n.kind) {
    case Number::kInt: return n.i == 0;
    case Number::kUInt: return n.u == 0;
    case Number::kReal: return n.d == 0;
  }
  ZELORA_UNREACHABLE();
}

// Stores a number as the target type.
HRESULT FromNumber(const Number& n, VARTYPE vt, VARIANT* out) {
  int64_t s = 0;
  uint64_t u = 0;
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_I1: hr = ToSigned(n, INT8_MIN, INT8_MAX, &s); if (SUCCEEDED(hr)) out->cVal = static_cast<CHAR>(s); break;
    case VT_I2: hr = ToSigned(n, INT16_MIN, INT16_MAX, &s); if (SUCCEEDED(hr)) out->iVal = static_cast<SHORT>(s); break;
    case VT_I4: hr = ToSigned(n, INT32_MIN, INT32_MAX, &s); if (SUCCEEDED(hr)) out->lVal = static_cast<LONG>(s); break;
    case VT_INT: hr = ToSigned(n, INT32_MIN, INT32_MAX, &s); if (SUCCEEDED(hr)) out->intVal = static_cast<INT>(s); break;
    case VT_I8: hr = ToSigned(n, INT64_MIN, INT64_MAX, &s); if (SUCCEEDED(hr)) out->llVal = s; break;
    case VT_UI1: hr = ToUnsigned(n, UINT8_MAX, &u); if (SUCCEEDED(hr)) out->bVal = static_cast<BYTE>(u); break;
    case VT_UI2: hr = ToUnsigned(n, UINT16_MAX, &u); if (SUCCEEDED(hr)) out->uiVal = static_cast<USHORT>(u); break;
    case VT_UI4: hr = ToUnsigned(n, UINT32_MAX, &u); if (SUCCEEDED(hr)) out->ulVal = static_cast<ULONG>(u); break;
    case VT_UINT: hr = ToUnsigned(n, UINT32_MAX, &u); if (SUCCEEDED(hr)) out->uintVal = static_cast<UINT>(u); break;
    case VT_UI8: hr = ToUnsigned(n, UINT64_MAX, &u); if (SUCCEEDED(hr)) out->ullVal = u; break;
    case VT_R4: {
      double d = ToDouble(n);
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      out->fltVal = static_cast<float>(d);
      break;
    }
    case VT_R8: out->dblVal = ToDouble(n); break;
    case VT_DATE: out->date = ToDouble(n); break;
    case VT_BOOL: out->boolVal = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE; break;
    default: return DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) return hr;
  out->vt = vt;
  return S_OK;
}

// ---- Text ---------------------------------------------------------------------------------------------------

std::string FormatReal(double d, int digits) {
  if (d == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, d);
  return buf;
}

std::string TextOf(const VARIANT& v, USHORT flags) {
  if (v.vt == VT_BOOL) {
    if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return v.boolVal ? "True" : "False";
    return v.boolVal ? "-1" : "0";
  }
  if (v.vt == VT_R4) return FormatReal(v.fltVal, 7);
  Number n = NumberOf(v);
  switch (n.kind) {
    case Number::kInt: return std::to_string(n.i);
    case Number::kUInt: return std::to_string(n.u);
    case Number::kReal: return FormatReal(n.d, 15);
  }
  ZELORA_UNREACHABLE();
}

// Parses decimal text: blanks around, optional sign, digits with an optional fraction and exponent.
bool ParseNumber(std::u16string_view text, Number* out) {
  size_t b = 0, e = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  if (b == e || e - b > 400) return false;
  std::string s;
  for (size_t i = b; i < e; ++i) {
    char16_t c = text[i];
    if (c > 0x7F) return false;
    s.push_back(static_cast<char>(c));
  }
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  size_t digitsStart = i, intDigits = 0, fracDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++intDigits;
  bool integral = true;
  if (i < s.size() && s[i] == '.') {
    integral = false;
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    integral = false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  if (integral) {
    uint64_t mag = 0;
    auto r = std::from_chars(s.data() + digitsStart, s.data() + s.size(), mag);
    if (r.ec == std::errc()) {
      if (!negative) {
        *out = mag <= static_cast<uint64_t>(INT64_MAX) ? Number::OfInt(static_cast<int64_t>(mag)) : Number::OfUInt(mag);
        return true;
      }
      if (mag <= static_cast<uint64_t>(INT64_MAX) + 1) {
        *out = Number::OfInt(mag == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(mag));
        return true;
      }
    }
  }
  double d = 0;
  auto r = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), s.data() + s.size(), d);
  if (r.ec == std::errc::result_out_of_range) {
    d = std::numeric_limits<double>::infinity();
    if (negative) d = -d;
  } else if (r.ec != std::errc()) {
    return false;
  }
  *out = Number::OfReal(d);
  return true;
}

bool EqualsNoCase(std::u16string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
}

HRESULT FromText(BSTR text, VARTYPE vt, VARIANT* out) {
  std::u16string_view view = zelora::com::BstrView(text);
  if (vt == VT_BOOL) {
    std::u16string_view t = view;
    while (!t.empty() && t.front() == u' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == u' ') t.remove_suffix(1);
    if (EqualsNoCase(t, "true") || EqualsNoCase(t, "false")) {
      out->vt = VT_BOOL;
      out->boolVal = EqualsNoCase(t, "true") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n;
  if (!ParseNumber(view, &n)) return DISP_E_TYPEMISMATCH;
  if (n.kind == Number::kReal && std::isinf(n.d) && vt != VT_R8 && vt != VT_BOOL) return DISP_E_OVERFLOW;
  return FromNumber(n, vt, out);
}

HRESULT Convert(const VARIANT& in, USHORT flags, VARTYPE vt, VARIANT* out);

// The value property of an object, converted.
HRESULT ConvertThroughValue(IDispatch* disp, USHORT flags, VARTYPE vt, VARIANT* out) {
  if (!disp || (flags & VARIANT_NOVALUEPROP)) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                            nullptr, nullptr);
  if (FAILED(hr)) {
    VariantClear(&value);
    return hr == DISP_E_MEMBERNOTFOUND ? DISP_E_TYPEMISMATCH : hr;
  }
  VARIANT plain;
  VariantInit(&plain);
  hr = VariantCopyInd(&plain, &value);
  VariantClear(&value);
  if (SUCCEEDED(hr)) hr = Convert(plain, flags | VARIANT_NOVALUEPROP, vt, out);
  VariantClear(&plain);
  return hr;
}

// Converts a non-reference VARIANT into an empty `out`.
HRESULT Convert(const VARIANT& in, USHORT flags, VARTYPE vt, VARIANT* out) {
  if (in.vt == vt) return VariantCopy(out, &in);
  if (vt == VT_EMPTY) {
    SetEmpty(out);
    return S_OK;
  }
  if (vt == VT_NULL) {
    if (in.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out->vt = VT_NULL;
    return S_OK;
  }
  switch (in.vt) {
    case VT_NULL:
    case VT_ERROR:
      return DISP_E_TYPEMISMATCH;
    case VT_DISPATCH:
      if (vt == VT_UNKNOWN) {
        out->punkVal = nullptr;
        if (in.pdispVal) {
          HRESULT hr = in.pdispVal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&out->punkVal));
          if (FAILED(hr)) return hr;
        }
        out->vt = VT_UNKNOWN;
        return S_OK;
      }
      return ConvertThroughValue(in.pdispVal, flags, vt, out);
    case VT_UNKNOWN:
      if (vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
      out->pdispVal = nullptr;
      if (in.punkVal) {
        HRESULT hr = in.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out->pdispVal));
        if (FAILED(hr)) {
          out->pdispVal = nullptr;
          return E_NOINTERFACE;
        }
      }
      out->vt = VT_DISPATCH;
      return S_OK;
    default:
      break;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (vt == VT_BSTR) {
    std::string text = in.vt == VT_EMPTY ? std::string() : TextOf(in, flags);
    BSTR b = zelora::com::AllocBstr(std::u16string(text.begin(), text.end()));
    if (!b) return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = b;
    return S_OK;
  }
  if (in.vt == VT_BSTR) return FromText(in.bstrVal, vt, out);
  if (in.vt == VT_EMPTY) return FromNumber(Number::OfInt(0), vt, out);
  if (IsNumeric(in.vt)) return FromNumber(NumberOf(in), vt, out);
  return DISP_E_TYPEMISMATCH;
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  if (!IsValidType(v->vt)) return DISP_E_BADVARTYPE;
  VARIANT old = *v;
  SetEmpty(v);
  if (old.vt == VT_BSTR) {
    SysFreeString(old.bstrVal);
  } else if (old.vt == VT_DISPATCH) {
    if (old.pdispVal) old.pdispVal->Release();
  } else if (old.vt == VT_UNKNOWN) {
    if (old.punkVal) old.punkVal->Release();
  }
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  VARIANT copy = *src;
  if (src->vt == VT_BSTR && src->bstrVal) {
    copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
    if (!copy.bstrVal) {
      VariantClear(dest);
      return E_OUTOFMEMORY;
    }
  } else if (src->vt == VT_DISPATCH) {
    if (copy.pdispVal) copy.pdispVal->AddRef();
  } else if (src->vt == VT_UNKNOWN) {
    if (copy.punkVal) copy.punkVal->AddRef();
  }
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  if (!src->byref) return E_INVALIDARG;
  VARTYPE base = src->vt & ~VT_BYREF;
  VARIANT value;
  VariantInit(&value);
  if (base == VT_VARIANT) {
    const VARIANT* inner = src->pvarVal;
    if (inner->vt & VT_BYREF) return E_INVALIDARG;
    HRESULT hr = VariantCopy(&value, inner);
    if (FAILED(hr)) return hr;
  } else {
    VARIANT shallow;
    VariantInit(&shallow);
    shallow.vt = base;
    switch (base) {
      case VT_I1: shallow.cVal = *src->pcVal; break;
      case VT_UI1: shallow.bVal = *src->pbVal; break;
      case VT_I2: shallow.iVal = *src->piVal; break;
      case VT_UI2: shallow.uiVal = *src->puiVal; break;
      case VT_I4: shallow.lVal = *src->plVal; break;
      case VT_UI4: shallow.ulVal = *src->pulVal; break;
      case VT_INT: shallow.intVal = *src->pintVal; break;
      case VT_UINT: shallow.uintVal = *src->puintVal; break;
      case VT_I8: shallow.llVal = *src->pllVal; break;
      case VT_UI8: shallow.ullVal = *src->pullVal; break;
      case VT_R4: shallow.fltVal = *src->pfltVal; break;
      case VT_R8: shallow.dblVal = *src->pdblVal; break;
      case VT_DATE: shallow.date = *src->pdate; break;
      case VT_BOOL: shallow.boolVal = *src->pboolVal; break;
      case VT_ERROR: shallow.scode = *src->pscode; break;
      case VT_BSTR: shallow.bstrVal = *src->pbstrVal; break;
      case VT_DISPATCH: shallow.pdispVal = *src->ppdispVal; break;
      case VT_UNKNOWN: shallow.punkVal = *src->ppunkVal; break;
      default: return DISP_E_BADVARTYPE;
    }
    HRESULT hr = VariantCopy(&value, &shallow);  // copies the string, references the object
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&value);
    return hr;
  }
  *dest = value;
  return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (!IsValidType(src->vt) || (vt & VT_BYREF) || !IsSupportedBase(vt)) return DISP_E_BADVARTYPE;
  VARIANT in;
  VariantInit(&in);
  HRESULT hr = VariantCopyInd(&in, src);
  if (FAILED(hr)) return hr;
  VARIANT out;
  VariantInit(&out);
  hr = Convert(in, flags, vt, &out);
  VariantClear(&in);
  if (FAILED(hr)) {
    VariantClear(&out);
    return hr;
  }
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&out);
    return hr;
  }
  *dest = out;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}

}  // extern "C"
