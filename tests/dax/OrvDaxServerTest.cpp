// The component's library as a host sees it, knowing only the published identifiers: regsvr registers
// OrvDax.so, every class is created by class identifier and by both ProgIDs, the browser object works through
// its virtual table and through IDispatch by name, raises its events to advised sinks, and the library is
// unregistered and unloaded once the host has let go of everything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "DispatchByName.h"
#include "ServerSupport.h"
#include "com/categories.h"
#include "com/connection.h"
#include "com/runtime.h"
#include "dax/com/OrvDaxLib.h"
#include "html/browser.h"
#include "html/page.h"
#include "testsupport/Support.h"
#include "win/registry.h"

using namespace zelora::com;
using zelora::test::dax::CallByName;
using zelora::test::dax::Regsvr;

namespace {

const std::string kServer = ZELORA_ORVDAX;


std::u16string Read(const std::u16string& key, const std::u16string& name = u"") {
  std::u16string text;
  if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, key, name, &text) != ERROR_SUCCESS) return u"<missing>";
  return text;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool ServerIsLoaded() { return zelora::test::dax::IsLoaded(kServer); }

struct ClassName {
  const CLSID* clsid;
  const char* name;
};
const ClassName kClasses[] = {
    {&CLSID_CoDaxPacket, "CoDaxPacket"},
    {&CLSID_CoDaxPacketAttributes, "CoDaxPacketAttributes"},
    {&CLSID_CoDaxPacketCollection, "CoDaxPacketCollection"},
    {&CLSID_CoDaxDocumentSummary, "CoDaxDocumentSummary"},
    {&CLSID_CoDaxNode, "CoDaxNode"},
    {&CLSID_CoDaxNodeSelector, "CoDaxNodeSelector"},
    {&CLSID_CoDaxNodeOrdinal, "CoDaxNodeOrdinal"},
    {&CLSID_CoDaxDocument, "CoDaxDocument"},
    {&CLSID_CoDaxBrowser, "CoDaxBrowser"},
    {&CLSID_CoDaxFormSubmission, "CoDaxFormSubmission"},
};

// A sink that records each event as "<dispid>" and its integer arguments; `also` runs after recording.
ComPtr<DispatchSink> Recorder(std::vector<std::string>* log, const std::string& name,
                              std::function<void(DISPID)> also = {}) {
  return Make<DispatchSink>(DIID_DDaxBrowserEvents, [=](DISPID id, DISPPARAMS* p, VARIANT*) {
    std::string line = name + std::to_string(id);
    for (UINT i = p->cArgs; i-- > 0;) {
      const VARIANT& v = p->rgvarg[i];
      if (v.vt == VT_I4) line += " " + std::to_string(v.lVal);
      if (v.vt == VT_DISPATCH) line += v.pdispVal ? " obj" : " null";
      if (v.vt == VT_BSTR) line += " " + BstrToUtf8(v.bstrVal);
    }
    log->push_back(line);
    if (also) also(id);
    return S_OK;
  });
}

ComPtr<IDaxBrowser> ScriptingBrowser() {
  ComPtr<IDaxBrowser> browser;
  EXPECT_EQ(Create(CLSID_CoDaxBrowser, &browser), S_OK);
  if (browser) {
    EXPECT_EQ(browser->InitializeForScripting(), S_OK);
  }
  return browser;
}

ComPtr<IHTMLDocument2> Page() {
  ComPtr<IHTMLDocument2> doc;
  EXPECT_EQ(zelora::html::CreateDocumentFromText(
                u"<html><head><title>Fixture</title></head><body><h1>Heading</h1><p>Text and "
                u"<a href=\"#x\">a link</a>.</p></body></html>",
                u"http://example.com/fixture.html", doc.Out()),
            S_OK);
  return doc;
}

// Calls every member of the browser's dispatch interface by name, with typed arguments (out-parameters by
// reference); answers the names whose call did not bind (unknown name, wrong count or types).
std::vector<std::string> MembersThatDoNotBind(IDispatch* browser) {
  std::vector<std::string> failures;
  ComPtr<ITypeInfo> info;
  if (browser->GetTypeInfo(0, 0, info.Out()) != S_OK) return {"<no type information>"};
  TYPEATTR* attr = nullptr;
  info->GetTypeAttr(&attr);
  const WORD count = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  for (UINT f = 0; f < count; ++f) {
    FUNCDESC* fd = nullptr;
    if (info->GetFuncDesc(f, &fd) != S_OK) continue;
    BSTR name = nullptr;
    UINT got = 0;
    info->GetNames(fd->memid, &name, 1, &got);
    const std::u16string member(BstrView(name));
    SysFreeString(name);
    // Storage for out-parameters, and the arguments in declaration order.
    std::vector<LONG> longs(static_cast<size_t>(fd->cParams), 0);
    std::vector<BSTR> strings(static_cast<size_t>(fd->cParams), nullptr);
    std::vector<IDispatch*> objects(static_cast<size_t>(fd->cParams), nullptr);
    std::vector<VARIANT_BOOL> bools(static_cast<size_t>(fd->cParams), VARIANT_FALSE);
    std::vector<ComVariant> args;
    for (SHORT i = 0; i < fd->cParams; ++i) {
      const ELEMDESC& e = fd->lprgelemdescParam[i];
      const USHORT flags = e.paramdesc.wParamFlags;
      if (flags & PARAMFLAG_FRETVAL) continue;
      ComVariant v;
      const auto k = static_cast<size_t>(i);
      if (flags & PARAMFLAG_FOUT) {
        const VARTYPE inner = e.tdesc.vt == VT_PTR && e.tdesc.lptdesc ? e.tdesc.lptdesc->vt : static_cast<VARTYPE>(VT_I4);
        if (inner == VT_BSTR) {
          v.vt = VT_BYREF | VT_BSTR;
          v.pbstrVal = &strings[k];
        } else if (inner == VT_DISPATCH || inner == VT_PTR) {
          v.vt = VT_BYREF | VT_DISPATCH;
          v.ppdispVal = &objects[k];
        } else if (inner == VT_BOOL) {
          v.vt = VT_BYREF | VT_BOOL;
          v.pboolVal = &bools[k];
        } else {
          v.vt = VT_BYREF | VT_I4;
          v.plVal = &longs[k];
        }
      } else if (e.tdesc.vt == VT_BSTR) {
        v = ComVariant(u"x");
      } else if (e.tdesc.vt == VT_DISPATCH || e.tdesc.vt == VT_PTR || e.tdesc.vt == VT_UNKNOWN) {
        v.vt = VT_DISPATCH;
        v.pdispVal = nullptr;
      } else if (e.tdesc.vt == VT_BOOL) {
        v.vt = VT_BOOL;
        v.boolVal = VARIANT_FALSE;
      } else {
        v = ComVariant(static_cast<LONG>(1));
      }
      args.push_back(v);
    }
    WORD kind = DISPATCH_METHOD;
    if (fd->invkind == INVOKE_PROPERTYGET) kind = DISPATCH_PROPERTYGET;
    if (fd->invkind == INVOKE_PROPERTYPUT || fd->invkind == INVOKE_PROPERTYPUTREF) kind = DISPATCH_PROPERTYPUT;
    info->ReleaseFuncDesc(fd);
    ComVariant result;
    const HRESULT hr = CallByName(browser, member.c_str(), kind, args, &result);
    for (BSTR s : strings) SysFreeString(s);
    for (IDispatch* o : objects)
      if (o) o->Release();
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME || hr == DISP_E_BADPARAMCOUNT ||
        hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_EXCEPTION)
      failures.push_back(std::string(member.begin(), member.end()) + " " + std::to_string(hr));
  }
  return failures;
}

class OrvDaxServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(OrvDaxServerTest, HostRegistersCreatesUsesUnregistersAndUnloads) {
  ASSERT_EQ(Regsvr({"/s", kServer}), 0);

  // Registration: both ProgIDs of every class, CurVer, the class key with its server and the type library.
  char real[PATH_MAX];
  ASSERT_TRUE(realpath(kServer.c_str(), real));
  for (const ClassName& c : kClasses) {
    const std::u16string name = Wide(c.name), id = GuidToWide(*c.clsid), cls = u"CLSID\\" + id;
    EXPECT_EQ(Read(u"ORVDAX." + name + u".1\\CLSID"), id) << c.name;
    EXPECT_EQ(Read(u"ORVDAX." + name + u"\\CLSID"), id) << c.name;
    EXPECT_EQ(Read(u"ORVDAX." + name + u"\\CurVer"), u"ORVDAX." + name + u".1") << c.name;
    EXPECT_EQ(Read(cls), name + u" Class") << c.name;
    EXPECT_EQ(Read(cls + u"\\ProgID"), u"ORVDAX." + name + u".1") << c.name;
    EXPECT_EQ(Read(cls + u"\\VersionIndependentProgID"), u"ORVDAX." + name) << c.name;
    EXPECT_EQ(Read(cls + u"\\InprocServer32"), Wide(real)) << c.name;
    EXPECT_EQ(Read(cls + u"\\InprocServer32", u"ThreadingModel"), u"Apartment") << c.name;
    EXPECT_EQ(Read(cls + u"\\TypeLib"), GuidToWide(LIBID_OrvDaxLib)) << c.name;
    if (c.clsid == &CLSID_CoDaxBrowser)
      EXPECT_THAT(ImplementedCategories(*c.clsid),
                  ::testing::UnorderedElementsAre(CATID_SafeForScripting, CATID_SafeForInitializing));
    else
      EXPECT_TRUE(ImplementedCategories(*c.clsid).empty()) << c.name;
  }

  {
    // Every class by class identifier and by both ProgIDs.
    for (const ClassName& c : kClasses) {
      for (std::u16string progId : {u"ORVDAX." + Wide(c.name) + u".1", u"ORVDAX." + Wide(c.name)}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &found), S_OK);
        EXPECT_EQ(found, *c.clsid) << c.name;
      }
      ComPtr<IDispatch> object;
      EXPECT_EQ(Create(*c.clsid, &object), S_OK) << c.name;
    }

    // The browser control is taken once.
    ComPtr<IDaxBrowser> hosted;
    ASSERT_EQ(Create(CLSID_CoDaxBrowser, &hosted), S_OK);
    ComPtr<IWebBrowser2> control;
    ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, control.Out()), S_OK);
    EXPECT_EQ(hosted->put_WebBrowser(control), S_OK);
    EXPECT_EQ(hosted->put_WebBrowser(control), E_FAIL);
    EXPECT_EQ(hosted->InitializeForScripting(), E_FAIL);
    ComPtr<IDispatch> held;
    EXPECT_EQ(hosted->get_WebBrowser(held.Out()), S_OK);
    EXPECT_TRUE(held.IsSameObject(control.Get()));
    held = nullptr;
    hosted = nullptr;
    control = nullptr;

    // Page-script use with one document.
    std::vector<std::string> log;
    ComPtr<IDaxBrowser> browser = ScriptingBrowser();
    ASSERT_TRUE(browser);
    ComPtr<IDispatch> disp;
    ASSERT_EQ(browser.As(&disp), S_OK);
    std::string addressSeen;
    auto first = Recorder(&log, "a", [&](DISPID id) {
      if (id != DAXEVENT_NewDocuments) return;
      BSTR address = nullptr;
      browser->get_BrowserAddress(&address);
      addressSeen = BstrToUtf8(address);
      SysFreeString(address);
    });
    auto second = Recorder(&log, "b");
    Connection ca, cb;
    ASSERT_EQ(ca.Connect(browser, DIID_DDaxBrowserEvents, first->Identity()), S_OK);
    ASSERT_EQ(cb.Connect(browser, DIID_DDaxBrowserEvents, second->Identity()), S_OK);

    ComPtr<IDispatch> packets;
    EXPECT_EQ(browser->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK, packets.Out()), E_FAIL);  // no document yet
    EXPECT_EQ(browser->RenderJump2(DAXNAV_NEXT, DAXUNIT_LINK, packets.Out()), E_FAIL);
    EXPECT_EQ(log, std::vector<std::string>({"a1 17", "b1 17"}));  // RenderJump2 is quiet
    log.clear();

    ComPtr<IHTMLDocument2> page = Page();
    ASSERT_EQ(browser->AddDocument(page), S_OK);
    LONG documents = 0;
    EXPECT_EQ(browser->get_NumberOfDocuments(&documents), S_OK);
    EXPECT_EQ(documents, 1);
    ComPtr<IDispatch> summary;
    EXPECT_EQ(browser->get_QuickSummary(summary.Out()), S_OK);
    ComPtr<IDaxDocumentSummary> counts;
    ASSERT_TRUE(summary && SUCCEEDED(summary.As(&counts)));
    LONG frames = 0;
    EXPECT_EQ(counts->get_Frames(&frames), S_OK);
    EXPECT_EQ(frames, 1);
    summary = nullptr;
    counts = nullptr;

    EXPECT_EQ(browser->RenderJump(DAXNAV_NEXT, static_cast<DAXUNIT>(0), packets.Out()), E_INVALIDARG);
    EXPECT_EQ(browser->RenderJump(DAXNAV_NEXT, static_cast<DAXUNIT>(10), packets.Out()), E_INVALIDARG);
    EXPECT_EQ(browser->RenderJump(static_cast<DAXNAVDIRECTION>(8), DAXUNIT_LINK, packets.Out()), E_INVALIDARG);
    EXPECT_TRUE(log.empty());

    // _FireNewDocuments by name: the address is current before the first sink runs.
    EXPECT_EQ(CallByName(disp, u"_FireNewDocuments", DISPATCH_METHOD, {ComVariant(u"http://example.com/next")}, nullptr),
              S_OK);
    EXPECT_EQ(addressSeen, "http://example.com/next");
    log.clear();
    ComPtr<IDispatch> collection;
    ASSERT_EQ(Create(CLSID_CoDaxPacketCollection, &collection), S_OK);
    EXPECT_EQ(CallByName(disp, u"_FirePacketsReady", DISPATCH_METHOD,
                     {ComVariant(static_cast<LONG>(7)), ComVariant(collection.Get()), ComVariant(static_cast<LONG>(3))},
                     nullptr),
              S_OK);
    EXPECT_EQ(log, std::vector<std::string>({"a9 7 obj 3", "b9 7 obj 3"}));
    collection = nullptr;

    // Every member binds by name and answers.
    EXPECT_THAT(MembersThatDoNotBind(disp), ::testing::IsEmpty());

    ca.Disconnect();
    cb.Disconnect();
  }

  ASSERT_EQ(Regsvr({"/u", "/s", kServer}), 0);
  for (const ClassName& c : kClasses) {
    EXPECT_EQ(Read(u"ORVDAX." + Wide(c.name) + u".1"), u"<missing>");
    EXPECT_EQ(Read(u"ORVDAX." + Wide(c.name)), u"<missing>");
    EXPECT_EQ(Read(u"CLSID\\" + GuidToWide(*c.clsid)), u"<missing>");
  }
  ComPtr<IDaxBrowser> gone;
  EXPECT_EQ(Create(CLSID_CoDaxBrowser, &gone), REGDB_E_CLASSNOTREG);

  EXPECT_TRUE(ServerIsLoaded());
  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerCount(), 0u);
  EXPECT_FALSE(ServerIsLoaded());
}

TEST_F(OrvDaxServerTest, AUnknownClassIsRefusedAndFactoriesAreCached) {
  void* handle = dlopen(kServer.c_str(), RTLD_NOW);
  ASSERT_TRUE(handle);
  using GetFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
  auto get = reinterpret_cast<GetFn>(dlsym(handle, "DllGetClassObject"));
  auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
  ASSERT_TRUE(get && canUnload);
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(get(LIBID_OrvDaxLib, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  IClassFactory* f1 = nullptr;
  IClassFactory* f2 = nullptr;
  ASSERT_EQ(get(CLSID_CoDaxPacket, IID_IClassFactory, reinterpret_cast<void**>(&f1)), S_OK);
  ASSERT_EQ(get(CLSID_CoDaxPacket, IID_IClassFactory, reinterpret_cast<void**>(&f2)), S_OK);
  EXPECT_EQ(f1, f2);
  // A packet handed out keeps the library.
  IUnknown* packet = nullptr;
  ASSERT_EQ(f1->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&packet)), S_OK);
  f1->Release();
  f2->Release();
  EXPECT_EQ(canUnload(), S_FALSE);
  packet->Release();
  EXPECT_EQ(canUnload(), S_OK);
  dlclose(handle);
}

}  // namespace
