// Table-described type information and the generic IDispatch of dual interfaces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/TestInterfaces.h"
#include "com/typeinfo.h"

using namespace zelora::com;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

enum WidgetMode { MODE_OFF = 0, MODE_ON = 1, MODE_SECRET = 7 };

ZELORA_DEFINE_GUID(LIBID_WidgetLib, "3C2F0B10-7D1E-4C55-9A6B-0D1E2F304150");
ZELORA_DEFINE_GUID(IID_IWidget, "3C2F0B10-7D1E-4C55-9A6B-0D1E2F304151");
ZELORA_DEFINE_GUID(CLSID_Widget, "3C2F0B10-7D1E-4C55-9A6B-0D1E2F304152");
ZELORA_DEFINE_GUID(DIID_DWidgetEvents, "3C2F0B10-7D1E-4C55-9A6B-0D1E2F304153");

struct IWidget : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Count(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Item(LONG index, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Item(LONG index, BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Secret(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Split(BSTR text, LONG* length, BSTR* first) = 0;
  virtual HRESULT STDMETHODCALLTYPE Echo(VARIANT value, VARIANT* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE putref_Child(IWidget* child) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Child(IWidget** child) = 0;
  virtual HRESULT STDMETHODCALLTYPE Fail() = 0;
  virtual HRESULT STDMETHODCALLTYPE Toggle(WidgetMode mode, VARIANT_BOOL on, WidgetMode* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Swap(LONG* inout) = 0;
};
ZELORA_INTERFACE_ID(IWidget, IDispatch, IID_IWidget);

const TypeLibrary& WidgetLib();

tlb::Library WidgetTables() {
  using namespace tlb;
  return Library(LIBID_WidgetLib, "WidgetLib", 1, 0)
      .Lcid(0x0409)
      .Help("Widget 1.0 Type Library")
      .Add(Coclass(CLSID_Widget, "Widget").Help("Widget Class").Default("IWidget").DefaultSource("DWidgetEvents"))
      .Add(Dual<IWidget>("IWidget").Help("IWidget Interface").Members({
          Prop(1, "Count", &IWidget::get_Count, &IWidget::put_Count).Help("property Count"),
          Prop(2, "Name", &IWidget::get_Name, &IWidget::put_Name),
          Method(3, "Add", &IWidget::Add, {"[in] a", "[in] b", "[out,retval] sum"}).Help("method Add"),
          Prop(4, "Item", &IWidget::get_Item, &IWidget::put_Item, {"[in] index"}),
          Method(5, "Secret", &IWidget::Secret, {"[out,retval] value"}).Hidden(),
          PropGet(DISPID_NEWENUM, "_NewEnum", &IWidget::get__NewEnum).Restricted(),
          PropGet(DISPID_VALUE, "Value", &IWidget::get_Value),
          Method(6, "Split", &IWidget::Split, {"[in] text", "[out] length", "[out] first"}),
          Method(7, "Echo", &IWidget::Echo, {"[in] value", "[out,retval] result"}),
          PropPutRef(8, "Child", &IWidget::putref_Child, {"[in] child"}),
          PropGet(8, "Child", &IWidget::get_Child),
          Method(9, "Fail", &IWidget::Fail),
          Method(10, "Toggle", &IWidget::Toggle, {"[in] mode", "[in] on", "[out,retval] result"}),
          Method(11, "Swap", &IWidget::Swap, {"[in,out] inout"}),
      }))
      .Add(Enum<WidgetMode>("WidgetMode", {{"MODE_OFF", 0}, {"MODE_ON", 1}, {"MODE_SECRET", 7}}).HideValue("MODE_SECRET"))
      .Add(Dispinterface(DIID_DWidgetEvents, "DWidgetEvents").Members({
          DispMethod(1, "Changed", {Arg<LONG>("[in] count")}),
          DispMethod(2, "Renamed", {Arg<BSTR>("[in] name"), Arg<WidgetMode>("[in] mode")}),
      }));
}

const TypeLibrary& WidgetLib() {
  static const TypeLibrary lib(WidgetTables());
  return lib;
}

class Widget : public Implements<Dispatch<IWidget, WidgetLib>>, zelora::test::Counted {
 public:
  HRESULT STDMETHODCALLTYPE get_Count(LONG* v) override {
    *v = count_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Count(LONG v) override {
    count_ = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return name_.CopyTo(v); }
  HRESULT STDMETHODCALLTYPE put_Name(BSTR v) override {
    name_ = ComBstr(BstrView(v));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) override {
    *sum = a + b;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Item(LONG i, BSTR* v) override {
    if (i < 0 || i >= 3) return E_INVALIDARG;
    return items_[i].CopyTo(v);
  }
  HRESULT STDMETHODCALLTYPE put_Item(LONG i, BSTR v) override {
    if (i < 0 || i >= 3) return E_INVALIDARG;
    items_[i] = ComBstr(BstrView(v));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Secret(LONG* v) override {
    *v = 4711;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** v) override {
    std::vector<ComVariant> items;
    for (auto& s : items_) items.emplace_back(s.View());
    IEnumVARIANT* e = nullptr;
    HRESULT hr = CreateVariantEnumerator(std::move(items), &e);
    *v = e;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_Value(LONG* v) override {
    *v = count_ * 10;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Split(BSTR text, LONG* length, BSTR* first) override {
    std::u16string_view t = BstrView(text);
    *length = static_cast<LONG>(t.size());
    *first = AllocBstr(t.substr(0, t.find(u' ')));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Echo(VARIANT value, VARIANT* result) override { return VariantCopyInd(result, &value); }
  HRESULT STDMETHODCALLTYPE putref_Child(IWidget* child) override {
    child_ = child;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Child(IWidget** child) override { return child_.CopyTo(child); }
  HRESULT STDMETHODCALLTYPE Fail() override { return E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Toggle(WidgetMode mode, VARIANT_BOOL on, WidgetMode* result) override {
    *result = on ? mode : MODE_OFF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Swap(LONG* inout) override {
    *inout = -*inout;
    return S_OK;
  }
  void ResetChild() { child_ = nullptr; }

 private:
  LONG count_ = 0;
  ComBstr name_{u"widget"};
  ComBstr items_[3] = {ComBstr(u"zero"), ComBstr(u"one"), ComBstr(u"two")};
  ComPtr<IWidget> child_;
};

// Calls IDispatch::Invoke with positional arguments given first to last.
struct Call {
  IDispatch* target;
  HRESULT hr = S_OK;
  UINT argErr = 12345;
  EXCEPINFO excep{};
  ComVariant result;

  HRESULT Run(DISPID id, WORD flags, std::vector<ComVariant> args, bool namedPut = false, bool withExcep = false) {
    std::vector<VARIANT> rg;
    for (auto it = args.rbegin(); it != args.rend(); ++it) rg.push_back(*it);  // reverse order, shallow
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS p{rg.data(), namedPut ? &put : nullptr, static_cast<UINT>(rg.size()), namedPut ? 1u : 0u};
    // With a named put, the value (the last argument) is rgvarg[0] already.
    p.rgvarg = rg.data();
    result.Clear();
    SysFreeString(excep.bstrSource);
    excep = {};
    hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, &result, withExcep ? &excep : nullptr, &argErr);
    return hr;
  }
  ~Call() { SysFreeString(excep.bstrSource); }
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = zelora::test::LiveObjects();
    widget_ = Make<Widget>();
    ASSERT_TRUE(widget_);
    widget_.As(&disp_);
    call_.target = disp_.Get();
  }
  void TearDown() override {
    disp_ = nullptr;
    widget_ = nullptr;
    EXPECT_EQ(zelora::test::LiveObjects(), live_);
  }
  DISPID IdOf(const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 999;
    EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << BstrToUtf8(nullptr);
    return id;
  }
  int live_ = 0;
  ComPtr<Widget> widget_;
  ComPtr<IDispatch> disp_;
  Call call_{};
};

TEST_F(DispatchTest, NamesBindCaseInsensitivelyIncludingHiddenMembersAndParameters) {
  EXPECT_EQ(IdOf(u"count"), 1);
  EXPECT_EQ(IdOf(u"ADD"), 3);
  EXPECT_EQ(IdOf(u"Secret"), 5);
  EXPECT_EQ(IdOf(u"_NewEnum"), DISPID_NEWENUM);
  EXPECT_EQ(IdOf(u"value"), DISPID_VALUE);

  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Add"), const_cast<LPOLESTR>(u"B"), const_cast<LPOLESTR>(u"nope")};
  DISPID ids[3];
  EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], DISPID_UNKNOWN);
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Missing")};
  EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(disp_->GetIDsOfNames(IID_IWidget, unknown, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, PropertiesMethodsAndReservedDispids) {
  EXPECT_EQ(call_.Run(1, DISPATCH_PROPERTYPUT, {ComVariant(u"12")}, true), S_OK);  // converted from text
  EXPECT_EQ(call_.Run(1, DISPATCH_PROPERTYGET, {}), S_OK);
  EXPECT_EQ(call_.result.vt, VT_I4);
  EXPECT_EQ(call_.result.lVal, 12);
  // A script host's combined flags take the get when there is no method.
  EXPECT_EQ(call_.Run(DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}), S_OK);
  EXPECT_EQ(call_.result.lVal, 120);
  EXPECT_EQ(call_.Run(3, DISPATCH_METHOD, {ComVariant(40), ComVariant(2)}), S_OK);
  EXPECT_EQ(call_.result.lVal, 42);
  // Hidden members still bind by DISPID.
  EXPECT_EQ(call_.Run(5, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(call_.result.lVal, 4711);
  // A get is not a method.
  EXPECT_EQ(call_.Run(1, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(call_.Run(77, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
  // _NewEnum hands out an enumerator of the items.
  ASSERT_EQ(call_.Run(DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}), S_OK);
  ASSERT_EQ(call_.result.vt, VT_UNKNOWN);
  ComPtr<IEnumVARIANT> e;
  ASSERT_EQ(call_.result.punkVal->QueryInterface(IID_IEnumVARIANT, e.OutVoid()), S_OK);
  ComVariant first;
  EXPECT_EQ(e->Next(1, &first, nullptr), S_OK);
  EXPECT_EQ(BstrView(first.bstrVal), u"zero");
}

TEST_F(DispatchTest, IndexedPropertyGetAndPut) {
  EXPECT_EQ(call_.Run(4, DISPATCH_PROPERTYPUT, {ComVariant(2), ComVariant(u"deux")}, true), S_OK);
  EXPECT_EQ(call_.Run(4, DISPATCH_PROPERTYGET, {ComVariant(2)}), S_OK);
  EXPECT_EQ(BstrView(call_.result.bstrVal), u"deux");
  // A put without the named argument: the value is the last positional argument.
  EXPECT_EQ(call_.Run(4, DISPATCH_PROPERTYPUT, {ComVariant(0), ComVariant(u"null")}), S_OK);
  EXPECT_EQ(call_.Run(4, DISPATCH_PROPERTYGET, {ComVariant(0.0)}), S_OK);
  EXPECT_EQ(BstrView(call_.result.bstrVal), u"null");
  // The member's own failure: the HRESULT as it is, or as an exception when the caller takes one.
  EXPECT_EQ(call_.Run(4, DISPATCH_PROPERTYGET, {ComVariant(9)}), E_INVALIDARG);
  EXPECT_EQ(call_.Run(4, DISPATCH_PROPERTYGET, {ComVariant(9)}, false, true), DISP_E_EXCEPTION);
  EXPECT_EQ(call_.excep.scode, E_INVALIDARG);
  EXPECT_EQ(call_.Run(9, DISPATCH_METHOD, {}, false, true), DISP_E_EXCEPTION);
  EXPECT_EQ(call_.excep.scode, E_ACCESSDENIED);
}

TEST_F(DispatchTest, ArgumentErrorsAreReportedWithTheirIndex) {
  EXPECT_EQ(call_.Run(3, DISPATCH_METHOD, {ComVariant(1)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(call_.Run(3, DISPATCH_METHOD, {ComVariant(1), ComVariant(2), ComVariant(3)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(call_.Run(3, DISPATCH_METHOD, {ComVariant(1), ComVariant(u"two")}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(call_.argErr, 0u);  // the second argument is rgvarg[0]
  EXPECT_EQ(call_.Run(3, DISPATCH_METHOD, {ComVariant(u"x"), ComVariant(2)}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(call_.argErr, 1u);
  EXPECT_EQ(call_.Run(3, DISPATCH_METHOD, {ComVariant::Error(DISP_E_PARAMNOTFOUND), ComVariant(2)}),
            DISP_E_PARAMNOTOPTIONAL);
  // [out] arguments must be references.
  EXPECT_EQ(call_.Run(6, DISPATCH_METHOD, {ComVariant(u"a b"), ComVariant(0), ComVariant(0)}), DISP_E_TYPEMISMATCH);
  // An interface argument must have the interface.
  ComPtr<Widget> plain = Make<Widget>();
  ComPtr<IEnumVARIANT> notWidget;
  CreateVariantEnumerator({}, notWidget.Out());
  EXPECT_EQ(call_.Run(8, DISPATCH_PROPERTYPUTREF, {ComVariant(static_cast<IUnknown*>(notWidget.Get()))}, true),
            DISP_E_TYPEMISMATCH);
}

TEST_F(DispatchTest, OutAndInOutArgumentsByReference) {
  LONG length = -1;
  BSTR first = nullptr;
  VARIANT text, byLength, byFirst;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"hello world");
  byLength.vt = VT_I4 | VT_BYREF;
  byLength.plVal = &length;
  byFirst.vt = VT_BSTR | VT_BYREF;
  byFirst.pbstrVal = &first;
  VARIANT rg[3] = {byFirst, byLength, text};
  DISPPARAMS p{rg, nullptr, 3, 0};
  ASSERT_EQ(disp_->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(length, 11);
  EXPECT_EQ(BstrView(first), u"hello");
  SysFreeString(first);
  VariantClear(&text);

  // [in,out] through a VARIANT reference.
  ComVariant holder(5);
  VARIANT ref;
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &holder;
  DISPPARAMS q{&ref, nullptr, 1, 0};
  ASSERT_EQ(disp_->Invoke(11, IID_NULL, 0, DISPATCH_METHOD, &q, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(holder.vt, VT_I4);
  EXPECT_EQ(holder.lVal, -5);
}

TEST_F(DispatchTest, VariantsInterfacesAndEnumerations) {
  EXPECT_EQ(call_.Run(7, DISPATCH_METHOD, {ComVariant(2.5)}), S_OK);
  EXPECT_EQ(call_.result.vt, VT_R8);
  ComPtr<Widget> child = Make<Widget>();
  ComPtr<IDispatch> childDisp;
  child.As(&childDisp);
  EXPECT_EQ(call_.Run(8, DISPATCH_PROPERTYPUTREF, {ComVariant(childDisp.Get())}, true), S_OK);
  EXPECT_EQ(call_.Run(8, DISPATCH_PROPERTYGET, {}), S_OK);
  ASSERT_EQ(call_.result.vt, VT_DISPATCH);
  EXPECT_EQ(call_.result.pdispVal, childDisp.Get());
  EXPECT_EQ(call_.Run(8, DISPATCH_PROPERTYPUT, {ComVariant()}, true), S_OK);  // empty gives a null pointer
  EXPECT_EQ(call_.Run(8, DISPATCH_PROPERTYGET, {}), S_OK);
  EXPECT_EQ(call_.result.pdispVal, nullptr);
  EXPECT_EQ(call_.Run(10, DISPATCH_METHOD, {ComVariant(1), ComVariant(true)}), S_OK);
  EXPECT_EQ(call_.result.vt, VT_I4);
  EXPECT_EQ(call_.result.lVal, MODE_ON);
  EXPECT_EQ(call_.Run(10, DISPATCH_METHOD, {ComVariant(7), ComVariant(u"false")}), S_OK);
  EXPECT_EQ(call_.result.lVal, MODE_OFF);
}

TEST_F(DispatchTest, TypeInformationDescribesBothViews) {
  UINT count = 0;
  ASSERT_EQ(disp_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(disp_->GetTypeInfo(0, 0, info.Out()), S_OK);
  TYPEATTR* a = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&a), S_OK);
  EXPECT_EQ(a->typekind, TKIND_DISPATCH);
  EXPECT_EQ(a->guid, IID_IWidget);
  EXPECT_TRUE(a->wTypeFlags & TYPEFLAG_FDUAL);
  EXPECT_EQ(a->cFuncs, 17);
  info->ReleaseTypeAttr(a);

  // The dispatch view drops [out,retval] into the result type.
  FUNCDESC* f = nullptr;
  ASSERT_EQ(info->GetFuncDesc(4, &f), S_OK);  // Add
  EXPECT_EQ(f->memid, 3);
  EXPECT_EQ(f->funckind, FUNC_DISPATCH);
  EXPECT_EQ(f->cParams, 2);
  EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_I4);
  info->ReleaseFuncDesc(f);

  // The virtual-table view gives each member its slot: 7 standard slots, then the interface's own.
  HREFTYPE href = 0;
  ASSERT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &href), S_OK);
  ComPtr<ITypeInfo> vt;
  ASSERT_EQ(info->GetRefTypeInfo(href, vt.Out()), S_OK);
  ASSERT_EQ(vt->GetTypeAttr(&a), S_OK);
  EXPECT_EQ(a->typekind, TKIND_INTERFACE);
  vt->ReleaseTypeAttr(a);
  for (UINT i = 0; i < 17; ++i) {
    ASSERT_EQ(vt->GetFuncDesc(i, &f), S_OK);
    EXPECT_EQ(f->oVft, static_cast<SHORT>((7 + i) * sizeof(void*))) << i;
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT);
    vt->ReleaseFuncDesc(f);
  }
  ASSERT_EQ(vt->GetFuncDesc(15, &f), S_OK);  // Toggle([in] WidgetMode, [in] VARIANT_BOOL, [out,retval] WidgetMode*)
  EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_USERDEFINED);
  EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_BOOL);
  EXPECT_EQ(f->lprgelemdescParam[2].tdesc.vt, VT_PTR);
  EXPECT_EQ(f->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
  vt->ReleaseFuncDesc(f);

  BSTR names[4] = {};
  UINT n = 0;
  ASSERT_EQ(info->GetNames(3, names, 4, &n), S_OK);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(BstrView(names[0]), u"Add");
  EXPECT_EQ(BstrView(names[2]), u"b");
  for (UINT i = 0; i < n; ++i) SysFreeString(names[i]);

  ComPtr<ITypeLib> lib;
  UINT index = 99;
  ASSERT_EQ(info->GetContainingTypeLib(lib.Out(), &index), S_OK);
  EXPECT_EQ(index, 1u);
  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_Widget, coclass.Out()), S_OK);
  INT flags = 0;
  ASSERT_EQ(coclass->GetImplTypeFlags(1, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
}

TEST_F(DispatchTest, ListingHidesHiddenAndRestrictedButKeepsTheRest) {
  std::string listing = ListTypeLibrary(WidgetLib().Get());
  EXPECT_THAT(listing, HasSubstr("library WidgetLib"));
  EXPECT_THAT(listing, HasSubstr("helpstring(\"Widget 1.0 Type Library\")"));
  EXPECT_THAT(listing, HasSubstr("[default, source] dispinterface DWidgetEvents;"));
  EXPECT_THAT(listing, HasSubstr("interface IWidget : IDispatch"));
  EXPECT_THAT(listing, HasSubstr("[id(3), helpstring(\"method Add\")] HRESULT Add([in] long a, [in] long b, [out, retval] long* sum);"));
  EXPECT_THAT(listing, HasSubstr("[id(4), propget] HRESULT Item([in] long index, [out, retval] BSTR* pVal);"));
  EXPECT_THAT(listing, HasSubstr("HRESULT Child([out, retval] IWidget** pVal)"));
  EXPECT_THAT(listing, HasSubstr("MODE_ON = 1"));
  EXPECT_THAT(listing, HasSubstr("void Renamed([in] BSTR name, [in] WidgetMode mode);"));
  EXPECT_THAT(listing, Not(HasSubstr("Secret")));
  EXPECT_THAT(listing, Not(HasSubstr("_NewEnum")));
  EXPECT_THAT(listing, Not(HasSubstr("MODE_SECRET")));
}

struct BrokenTable {
  const char* what;
  std::function<tlb::Library()> make;
  const char* message;
};

TEST(DispatchTables, BrokenTablesAreRefused) {
  using namespace tlb;
  BrokenTable cases[] = {
      {"out of slot order",
       [] {
         return Library(LIBID_WidgetLib, "L", 1, 0).Add(Dual<IWidget>("IWidget").Members({
             Method(3, "Add", &IWidget::Add),
             Prop(1, "Count", &IWidget::get_Count, &IWidget::put_Count),
         }));
       },
       "virtual-table order"},
      {"one DISPID for two names",
       [] {
         return Library(LIBID_WidgetLib, "L", 1, 0).Add(Dual<IWidget>("IWidget").Members({
             Prop(1, "Count", &IWidget::get_Count, &IWidget::put_Count),
             Prop(1, "Name", &IWidget::get_Name, &IWidget::put_Name),
         }));
       },
       "DISPID 1"},
      {"retval not last",
       [] {
         return Library(LIBID_WidgetLib, "L", 1, 0).Add(Dual<IWidget>("IWidget").Members({
             Method(6, "Split", &IWidget::Split, {"[in] text", "[out,retval] length", "[out] first"}),
         }));
       },
       "retval must be the last"},
      {"unknown interface of a coclass",
       [] { return Library(LIBID_WidgetLib, "L", 1, 0).Add(Coclass(CLSID_Widget, "W").Default("INope")); },
       "INope"},
      {"member of another interface",
       [] {
         return Library(LIBID_WidgetLib, "L", 1, 0).Add(Dual<IWidget>("IWidget").Members({
             Method(1, "GetB", &ITestB::GetB),
         }));
       },
       "another interface"},
  };
  for (auto& c : cases) {
    try {
      TypeLibrary lib(c.make());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::logic_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
}

}  // namespace
