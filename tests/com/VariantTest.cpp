// VARIANT management and conversion.
#include <gtest/gtest.h>

#include <cmath>

#include "testsupport/TestInterfaces.h"

using namespace zelora::com;

namespace {

// An object whose value property (DISPID_VALUE) is a number.
class Valued : public Implements<IDispatch>, zelora::test::Counted {
 public:
  explicit Valued(LONG value) : value_(value) {}
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || params->cArgs) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = value_;
    return S_OK;
  }

 private:
  LONG value_;
};

ComVariant FromText(std::u16string_view s) { return ComVariant(s); }

ComVariant Typed(VARTYPE vt, LONGLONG bits) {
  ComVariant v;
  v.vt = vt;
  v.llVal = bits;
  return v;
}

ComVariant Real(double d) { return ComVariant(d); }

std::u16string Text(const VARIANT& v) { return std::u16string(BstrView(v.bstrVal)); }

TEST(Variant, ConversionTable) {
  struct Case {
    const char* what;
    ComVariant in;
    VARTYPE to;
    HRESULT hr;
    LONGLONG expect;  // for integer targets (the value), VT_BOOL (-1/0)
  } cases[] = {
      {"i4 to i2", ComVariant(300), VT_I2, S_OK, 300},
      {"i4 to i2 overflow", ComVariant(40000), VT_I2, DISP_E_OVERFLOW, 0},
      {"negative to ui4", ComVariant(-1), VT_UI4, DISP_E_OVERFLOW, 0},
      {"true to i4", ComVariant(true), VT_I4, S_OK, -1},
      {"true to ui4 overflows", ComVariant(true), VT_UI4, DISP_E_OVERFLOW, 0},
      {"number to bool", ComVariant(5), VT_BOOL, S_OK, -1},
      {"zero to bool", ComVariant(0), VT_BOOL, S_OK, 0},
      {"2.5 rounds to even", Real(2.5), VT_I4, S_OK, 2},
      {"3.5 rounds to even", Real(3.5), VT_I4, S_OK, 4},
      {"-2.5 rounds to even", Real(-2.5), VT_I4, S_OK, -2},
      {"real overflow", Real(3e9), VT_I4, DISP_E_OVERFLOW, 0},
      {"nan", Real(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
      {"text to i4", FromText(u" 42 "), VT_I4, S_OK, 42},
      {"text fraction to i4", FromText(u"-7.5"), VT_I4, S_OK, -8},
      {"text exponent", FromText(u"1e3"), VT_INT, S_OK, 1000},
      {"text garbage", FromText(u"12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"text hex is not a number", FromText(u"0x10"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"empty text", FromText(u""), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"text overflow", FromText(u"99999999999"), VT_I4, DISP_E_OVERFLOW, 0},
      {"text huge", FromText(u"1e400"), VT_I4, DISP_E_OVERFLOW, 0},
      {"text true", FromText(u"True"), VT_BOOL, S_OK, -1},
      {"text FALSE", FromText(u"FALSE"), VT_BOOL, S_OK, 0},
      {"text number to bool", FromText(u"0"), VT_BOOL, S_OK, 0},
      {"empty to i4", ComVariant(), VT_I4, S_OK, 0},
      {"null to i4", Typed(VT_NULL, 0), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"error to i4", ComVariant::Error(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"i4 to error", ComVariant(1), VT_ERROR, DISP_E_TYPEMISMATCH, 0},
      {"i4 to dispatch", ComVariant(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, 0},
      {"ui8 max to i8", Typed(VT_UI8, -1), VT_I8, DISP_E_OVERFLOW, 0},
      {"i8 min stays", Typed(VT_I8, INT64_MIN), VT_I8, S_OK, INT64_MIN},
      {"to byref", ComVariant(1), VT_I4 | VT_BYREF, DISP_E_BADVARTYPE, 0},
      {"to array", ComVariant(1), VT_I4 | VT_ARRAY, DISP_E_BADVARTYPE, 0},
  };
  for (auto& c : cases) {
    ComVariant out = ComVariant(12345);
    HRESULT hr = VariantChangeType(&out, &c.in, 0, c.to);
    EXPECT_EQ(hr, c.hr) << c.what;
    if (FAILED(hr)) {
      EXPECT_EQ(out.vt, VT_I4) << c.what << ": a failed conversion changed the target";
      EXPECT_EQ(out.lVal, 12345) << c.what;
      continue;
    }
    ASSERT_EQ(out.vt, c.to) << c.what;
    switch (c.to) {
      case VT_I2: EXPECT_EQ(out.iVal, c.expect) << c.what; break;
      case VT_I4: EXPECT_EQ(out.lVal, c.expect) << c.what; break;
      case VT_INT: EXPECT_EQ(out.intVal, c.expect) << c.what; break;
      case VT_UI4: EXPECT_EQ(out.ulVal, static_cast<ULONG>(c.expect)) << c.what; break;
      case VT_I8: EXPECT_EQ(out.llVal, c.expect) << c.what; break;
      case VT_BOOL: EXPECT_EQ(out.boolVal, c.expect) << c.what; break;
      default: FAIL() << c.what;
    }
  }
}

TEST(Variant, TextForms) {
  struct Case {
    ComVariant in;
    USHORT flags;
    const char16_t* text;
  } cases[] = {
      {ComVariant(-17), 0, u"-17"},
      {Real(0.1), 0, u"0.1"},
      {Real(2.5e20), 0, u"2.5E+20"},
      {Real(1.0 / 3), 0, u"0.333333333333333"},
      {ComVariant(true), 0, u"-1"},
      {ComVariant(false), 0, u"0"},
      {ComVariant(true), VARIANT_ALPHABOOL, u"True"},
      {ComVariant(), 0, u""},
      {Typed(VT_UI8, -1), 0, u"18446744073709551615"},
  };
  for (auto& c : cases) {
    ComVariant out;
    ASSERT_EQ(VariantChangeType(&out, &c.in, c.flags, VT_BSTR), S_OK) << std::string(c.text, c.text + 0);
    EXPECT_EQ(Text(out), c.text);
  }
  ComVariant r;
  ASSERT_EQ(VariantChangeType(&r, &cases[1].in, 0, VT_R8), S_OK);
  ComVariant back = FromText(u"0.1");
  ASSERT_EQ(back.ChangeType(VT_R8), S_OK);
  EXPECT_EQ(back.dblVal, 0.1);
}

TEST(Variant, ClearAndCopyManageReferencesAndStrings) {
  int live = zelora::test::LiveObjects();
  {
    ComPtr<Valued> obj = Make<Valued>(9);
    ComPtr<IDispatch> d;
    obj.As(&d);
    ULONG base = obj->RefCount();
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_DISPATCH;
    a.pdispVal = d.Get();
    d->AddRef();
    EXPECT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(obj->RefCount(), base + 2);
    EXPECT_EQ(VariantCopy(&b, &b), S_OK);  // self-copy keeps the reference
    EXPECT_EQ(obj->RefCount(), base + 2);
    ComVariant s(u"abc");
    EXPECT_EQ(VariantCopy(&b, &s), S_OK);  // the old contents are released first
    EXPECT_EQ(obj->RefCount(), base + 1);
    EXPECT_NE(b.bstrVal, s.bstrVal);
    EXPECT_EQ(VariantClear(&b), S_OK);
    EXPECT_EQ(b.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(obj->RefCount(), base);

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_SAFEARRAY;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantCopy(&a, &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  }
  EXPECT_EQ(zelora::test::LiveObjects(), live);
}

TEST(Variant, ReferencesAreReadThrough) {
  LONG n = 41;
  BSTR s = SysAllocString(u"by ref");
  VARIANT inner;
  VariantInit(&inner);
  inner.vt = VT_I4;
  inner.lVal = 5;
  struct Case {
    VARTYPE vt;
    void* ref;
    VARTYPE expectVt;
  } cases[] = {{VT_I4 | VT_BYREF, &n, VT_I4}, {VT_BSTR | VT_BYREF, &s, VT_BSTR}, {VT_VARIANT | VT_BYREF, &inner, VT_I4}};
  for (auto& c : cases) {
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = c.vt;
    ref.byref = c.ref;
    ComVariant out;
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, c.expectVt);
    ComVariant text;
    ASSERT_EQ(VariantChangeType(&text, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(VariantClear(&ref), S_OK);  // clearing a reference frees nothing it points to
  }
  EXPECT_EQ(std::u16string(BstrView(s)), u"by ref");
  SysFreeString(s);
  VARIANT nullRef;
  VariantInit(&nullRef);
  nullRef.vt = VT_I4 | VT_BYREF;
  ComVariant out;
  EXPECT_EQ(VariantCopyInd(&out, &nullRef), E_INVALIDARG);
}

TEST(Variant, ObjectsConvertThroughIdentityAndValueProperty) {
  int live = zelora::test::LiveObjects();
  {
    ComPtr<Valued> obj = Make<Valued>(64);
    ComVariant v(static_cast<IDispatch*>(obj.Get()));
    ComVariant n;
    ASSERT_EQ(VariantChangeType(&n, &v, 0, VT_I2), S_OK);
    EXPECT_EQ(n.iVal, 64);
    EXPECT_EQ(VariantChangeType(&n, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    ComVariant unk;
    ASSERT_EQ(VariantChangeType(&unk, &v, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(unk.punkVal, obj->Identity());
    ComVariant disp;
    ASSERT_EQ(VariantChangeType(&disp, &unk, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(disp.pdispVal, static_cast<IDispatch*>(obj.Get()));
    // In place: the source is the target.
    ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(Text(v), u"64");
    ComVariant nothing(static_cast<IUnknown*>(nullptr));
    ASSERT_EQ(nothing.ChangeType(VT_DISPATCH), S_OK);
    EXPECT_EQ(nothing.pdispVal, nullptr);
  }
  EXPECT_EQ(zelora::test::LiveObjects(), live);
}

}  // namespace
