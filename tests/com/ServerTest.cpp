// The test server library end to end: registration with regsvr, creation by class identifier and ProgID
// (also from another process), its table-described dual interface, events to advised sinks, aggregation,
// and unloading when its lock count reaches zero.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "TestServer.h"
#include "com/categories.h"
#include "com/connection.h"
#include "com/runtime.h"
#include "com/typeinfo.h"
#include "com/typelibreg.h"
#include "testsupport/Support.h"
#include "win/registry.h"

extern char** environ;

using namespace zelora::com;
using zelora::test::ReadAll;

namespace {

const std::string kServer = ZELORA_TEST_SERVER;

// Runs a program with arguments and returns its exit code (-1 when it could not be started). A program that
// hangs is ended by the test's own time limit.
int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Regsvr(const std::vector<std::string>& args) { return RunProgram(ZELORA_REGSVR, args); }

std::u16string Read(const std::u16string& key, const std::u16string& name = u"") {
  std::u16string text;
  if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, key, name, &text) != ERROR_SUCCESS) return u"<missing>";
  return text;
}

bool ServerIsLoaded() {
  void* h = dlopen(kServer.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// A sink that records the DGadgetEvents it receives.
ComPtr<DispatchSink> RecordingSink(std::vector<std::string>* log, const std::string& name) {
  return Make<DispatchSink>(DIID_DGadgetEvents, [=](DISPID id, DISPPARAMS* p, VARIANT*) {
    std::string line = name + ":" + std::to_string(id);
    for (UINT i = p->cArgs; i-- > 0;) {
      const VARIANT& v = p->rgvarg[i];
      line += v.vt == VT_I4 ? " i4=" + std::to_string(v.lVal) : v.vt == VT_BSTR ? " bstr=" + BstrToUtf8(v.bstrVal) : " ?";
    }
    log->push_back(line);
    return S_OK;
  });
}

// Invokes by name through IDispatch, with positional arguments first to last.
HRESULT CallByName(IDispatch* d, const char16_t* name, WORD flags, std::vector<ComVariant> args, VARIANT* result) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = 0;
  HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  std::vector<VARIANT> rg(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  bool isPut = flags & DISPATCH_PROPERTYPUT;
  DISPPARAMS p{rg.data(), isPut ? &put : nullptr, static_cast<UINT>(rg.size()), isPut ? 1u : 0u};
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, result, nullptr, nullptr);
}

// What a client does with a Gadget: the same checks in this process and in a child. Returns 0 or the number
// of the first failed check.
int UseGadget(const CLSID& clsid) {
  ComPtr<IGadget> gadget;
  if (FAILED(Create(clsid, &gadget))) return 10;
  // Through the virtual table.
  LONG product = 0;
  if (gadget->Multiply(6, 7, &product) != S_OK || product != 42) return 11;
  if (gadget->put_Size(5) != S_OK || gadget->put_Size(-1) != E_INVALIDARG) return 12;
  // Through IDispatch, by name.
  ComPtr<IDispatch> disp;
  if (FAILED(gadget.As(&disp))) return 13;
  ComVariant r;
  if (CallByName(disp, u"size", DISPATCH_PROPERTYGET, {}, &r) != S_OK || r.vt != VT_I4 || r.lVal != 5) return 14;
  if (CallByName(disp, u"Label", DISPATCH_PROPERTYPUT, {ComVariant(u"renamed")}, nullptr) != S_OK) return 15;
  r.Clear();
  if (CallByName(disp, u"Multiply", DISPATCH_METHOD, {ComVariant(u"3"), ComVariant(4)}, &r) != S_OK || r.lVal != 12)
    return 16;
  r.Clear();
  if (CallByName(disp, u"Setting", DISPATCH_PROPERTYPUT, {ComVariant(2), ComVariant(u"deux")}, nullptr) != S_OK)
    return 17;
  if (CallByName(disp, u"Setting", DISPATCH_PROPERTYGET, {ComVariant(2)}, &r) != S_OK ||
      BstrView(r.bstrVal) != u"deux")
    return 18;
  r.Clear();
  if (CallByName(disp, u"Setting", DISPATCH_PROPERTYGET, {ComVariant(9)}, &r) != E_INVALIDARG) return 19;
  if (CallByName(disp, u"Internal", DISPATCH_METHOD, {}, &r) != S_OK || r.lVal != kGadgetInternal) return 20;
  r.Clear();
  if (CallByName(disp, u"Paint", DISPATCH_METHOD, {ComVariant(static_cast<LONG>(GADGET_GREEN))}, &r) != S_OK ||
      r.vt != VT_BOOL || r.boolVal != VARIANT_TRUE)
    return 21;
  // Events to two sinks.
  std::vector<std::string> log;
  auto a = RecordingSink(&log, "a"), b = RecordingSink(&log, "b");
  Connection ca, cb;
  if (ca.Connect(gadget, DIID_DGadgetEvents, a->Identity()) != S_OK) return 22;
  if (cb.Connect(gadget, DIID_DGadgetEvents, b->Identity()) != S_OK) return 23;
  if (CallByName(disp, u"Fire", DISPATCH_METHOD, {ComVariant(77)}, nullptr) != S_OK) return 24;
  if (log != std::vector<std::string>{"a:1 i4=77 bstr=renamed", "b:1 i4=77 bstr=renamed"}) return 25;
  return 0;
}

ZELORA_CHILD(create) {
  if (CoInitialize(nullptr) != S_OK) return 2;
  int result = 0;
  // By class identifier, by the version-dependent ProgID, and by the version-independent one.
  CLSID byProgId{}, byIndependent{};
  if (CLSIDFromProgID(u"ZelTest.Gadget.1", &byProgId) != S_OK || byProgId != CLSID_Gadget) result = 3;
  if (!result && (CLSIDFromProgID(u"ZelTest.Gadget", &byIndependent) != S_OK || byIndependent != CLSID_Gadget))
    result = 4;
  if (!result) result = UseGadget(CLSID_Gadget);
  if (!result) result = UseGadget(byIndependent);
  CoFreeUnusedLibraries();
  if (!result && LoadedServerCount() != 0) result = 5;
  CoUninitialize();
  return result;
}

ZELORA_CHILD(loadtypelib) {
  ComPtr<ITypeLib> lib;
  if (LoadRegTypeLib(LIBID_ZelTestLib, 1, 0, 0x409, lib.Out()) != S_OK) return 2;
  std::string listing = ListTypeLibrary(lib);
  if (listing.find("HRESULT Multiply([in] long a, [in] long b, [out, retval] long* product);") == std::string::npos)
    return 3;
  if (listing.find("Internal") != std::string::npos) return 4;  // hidden
  ComPtr<ITypeLib> missing;
  if (LoadRegTypeLib(IID_IGadget, 1, 0, 0, missing.Out()) != TYPE_E_LIBNOTREGISTERED) return 5;
  return 0;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override {
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedServerCount(), 0u) << "a test kept an object of the server";
    CoUninitialize();
  }
  void Register() { ASSERT_EQ(Regsvr({"/s", kServer}), 0); }
};

TEST_F(ServerTest, RegsvrRegistersAndUnregisters) {
  ASSERT_EQ(Regsvr({kServer}), 0);
  const std::u16string cls = u"CLSID\\" + GuidToWide(CLSID_Gadget);
  EXPECT_EQ(Read(u"ZelTest.Gadget.1\\CLSID"), GuidToWide(CLSID_Gadget));
  EXPECT_EQ(Read(u"ZelTest.Gadget\\CurVer"), u"ZelTest.Gadget.1");
  EXPECT_EQ(Read(cls), u"Gadget Class");
  std::u16string path = Read(cls + u"\\InprocServer32");
  char real[PATH_MAX];
  ASSERT_TRUE(realpath(kServer.c_str(), real));
  EXPECT_EQ(path, std::u16string(real, real + strlen(real)));
  EXPECT_EQ(Read(cls + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(Read(cls + u"\\TypeLib"), GuidToWide(LIBID_ZelTestLib));
  EXPECT_THAT(ImplementedCategories(CLSID_Gadget),
              ::testing::UnorderedElementsAre(CATID_SafeForScripting, CATID_SafeForInitializing));
  EXPECT_TRUE(ImplementedCategories(CLSID_Trinket).empty());
  EXPECT_EQ(Read(u"TypeLib\\" + GuidToWide(LIBID_ZelTestLib) + u"\\1.0"), u"Zelora Test 1.0 Type Library");
  EXPECT_EQ(Read(u"TypeLib\\" + GuidToWide(LIBID_ZelTestLib) + u"\\1.0\\409\\win32"), path);
  EXPECT_EQ(Read(u"Interface\\" + GuidToWide(IID_IGadget)), u"IGadget");
  EXPECT_EQ(Read(u"Interface\\" + GuidToWide(DIID_DGadgetEvents) + u"\\TypeLib"), GuidToWide(LIBID_ZelTestLib));

  // The registered type library loads back from its registration (in a child: loading a type library keeps
  // its server library in the process).
  EXPECT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("loadtypelib"), 120000), 0);

  ASSERT_EQ(Regsvr({"/u", "/s", kServer}), 0);
  EXPECT_EQ(Read(u"ZelTest.Gadget.1"), u"<missing>");
  EXPECT_EQ(Read(u"ZelTest.Gadget"), u"<missing>");
  EXPECT_EQ(Read(cls), u"<missing>");
  EXPECT_EQ(Read(u"TypeLib\\" + GuidToWide(LIBID_ZelTestLib)), u"<missing>");
  EXPECT_EQ(Read(u"Interface\\" + GuidToWide(IID_IGadget)), u"<missing>");
  HKEY clsidKey = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &clsidKey), ERROR_SUCCESS);  // never removed
  RegCloseKey(clsidKey);
  ComPtr<IGadget> gone;
  EXPECT_EQ(Create(CLSID_Gadget, &gone), REGDB_E_CLASSNOTREG);
}

TEST_F(ServerTest, RegsvrReportsFailures) {
  EXPECT_EQ(Regsvr({}), 1);
  EXPECT_EQ(Regsvr({"/x", kServer}), 1);
  EXPECT_EQ(Regsvr({"/s", "/nonexistent/server.so"}), 2);
  EXPECT_EQ(Regsvr({"/s", zelora::test::ProgramDir() + "/lib/libzelcom.so"}), 3);
  // A damaged registry is set aside (and noted for the browser to tell) before the server registers into a new
  // one; one of a newer format is left as it is, and nothing is registered.
  std::string db = zelora::win::RegistryDatabasePath();
  zelora::win::CloseRegistryConnection();
  ASSERT_EQ(truncate(db.c_str(), 0), 0);
  FILE* f = fopen(db.c_str(), "w");
  ASSERT_TRUE(f);
  fputs("this is not a registry database", f);
  fclose(f);
  EXPECT_EQ(Regsvr({"/s", kServer}), 0);
  const std::string aside = zelora::win::TakeRegistrySetAsideNotice();
  EXPECT_EQ(ReadAll(aside), "this is not a registry database");
  EXPECT_EQ(zelora::win::TakeRegistrySetAsideNotice(), "");  // told once
  unlink(aside.c_str());
  zelora::win::CloseRegistryConnection();
  const std::string sound = ReadAll(db);
  std::string newer = sound;
  ASSERT_GT(newer.size(), 64u);
  newer[63] = 99;  // the database's user version: a format of a later build
  std::ofstream(db, std::ios::binary | std::ios::trunc) << newer;
  EXPECT_EQ(Regsvr({"/s", kServer}), 5);
  EXPECT_TRUE(ReadAll(db) == newer);
  std::ofstream(db, std::ios::binary | std::ios::trunc) << sound;
  zelora::win::CloseRegistryConnection();
}

TEST_F(ServerTest, CreatedByClassIdAndProgIdInAnotherProcess) {
  Register();
  int code = zelora::test::WaitChild(zelora::test::SpawnChild("create"), 120000);
  EXPECT_EQ(code, 0) << "the child's check that failed";
}

TEST_F(ServerTest, DualInterfaceAndEventsInThisProcess) {
  Register();
  EXPECT_EQ(UseGadget(CLSID_Gadget), 0);
  EXPECT_EQ(UseGadget(CLSID_Trinket), 0);
}

TEST_F(ServerTest, ClassObjectsAreCachedAndUnknownClassesRefused) {
  Register();
  void* handle = dlopen(kServer.c_str(), RTLD_NOW);
  ASSERT_TRUE(handle);
  using GetFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
  auto get = reinterpret_cast<GetFn>(dlsym(handle, "DllGetClassObject"));
  ASSERT_TRUE(get);
  IClassFactory* f1 = nullptr;
  IClassFactory* f2 = nullptr;
  ASSERT_EQ(get(CLSID_Gadget, IID_IClassFactory, reinterpret_cast<void**>(&f1)), S_OK);
  ASSERT_EQ(get(CLSID_Gadget, IID_IClassFactory, reinterpret_cast<void**>(&f2)), S_OK);
  EXPECT_EQ(f1, f2);
  f1->Release();
  f2->Release();
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(get(CLSID_NotInServer, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(get(CLSID_Gadget, IID_IClassFactory, nullptr), E_POINTER);
  dlclose(handle);
}

TEST_F(ServerTest, UnloadedWhenTheLockCountReachesZero) {
  Register();
  ComPtr<IGadget> gadget;
  ASSERT_EQ(Create(CLSID_Gadget, &gadget), S_OK);
  EXPECT_EQ(LoadedServerCount(), 1u);
  ComPtr<IGadget> second;
  ASSERT_EQ(Create(CLSID_Gadget, &second), S_OK);  // the library is loaded once
  EXPECT_EQ(LoadedServerCount(), 1u);
  using LocksFn = LONG (*)();
  void* handle = dlopen(kServer.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_TRUE(handle);
  auto locks = reinterpret_cast<LocksFn>(dlsym(handle, "ZelTestServerLocks"));
  auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllCanUnloadNow"));
  dlclose(handle);
  EXPECT_EQ(locks(), 2);
  second = nullptr;
  EXPECT_EQ(locks(), 1);
  EXPECT_EQ(canUnload(), S_FALSE);  // one object handed out is still referenced
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerIsLoaded());

  // A locked class object keeps the library too.
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_Gadget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid()), S_OK);
  factory->LockServer(TRUE);
  gadget = nullptr;
  EXPECT_EQ(locks(), 1);
  factory = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerIsLoaded());
  ASSERT_EQ(CoGetClassObject(CLSID_Gadget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.OutVoid()), S_OK);
  factory->LockServer(FALSE);
  EXPECT_EQ(canUnload(), S_OK);
  factory = nullptr;

  // Type information held by a client keeps the library as well: its code serves those calls.
  ASSERT_EQ(Create(CLSID_Gadget, &gadget), S_OK);
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(gadget->GetTypeInfo(0, 0, info.Out()), S_OK);
  gadget = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerIsLoaded());
  info = nullptr;

  CoFreeUnusedLibraries();
  EXPECT_EQ(LoadedServerCount(), 0u);
  EXPECT_FALSE(ServerIsLoaded());
  // And it comes back on the next creation.
  ASSERT_EQ(Create(CLSID_Gadget, &gadget), S_OK);
  LONG product = 0;
  gadget->Multiply(2, 3, &product);
  EXPECT_EQ(product, 6);
}

// An outer object that aggregates a Gadget created through the runtime.
class Holder : public Implements<IUnknown> {
 public:
  HRESULT FinalConstruct() override {
    return CoCreateInstance(CLSID_Gadget, Identity(), CLSCTX_INPROC_SERVER, IID_IUnknown, inner_.OutVoid());
  }

 protected:
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override { return inner_->QueryInterface(iid, ppv); }

 private:
  ComPtr<IUnknown> inner_;
};

TEST_F(ServerTest, ClassesCanBeAggregatedUnlessTheyRefuse) {
  Register();
  ComPtr<Holder> holder = Make<Holder>();
  ASSERT_TRUE(holder);
  ComPtr<IGadget> gadget;
  ASSERT_EQ(holder.As(&gadget), S_OK);
  EXPECT_TRUE(gadget.IsSameObject(holder->Identity()));
  LONG product = 0;
  gadget->Multiply(3, 3, &product);
  EXPECT_EQ(product, 9);
  gadget = nullptr;
  holder = nullptr;
  // A Trinket stands alone, but refuses to be aggregated.
  ComPtr<IUnknown> alone;
  EXPECT_EQ(CoCreateInstance(CLSID_Trinket, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, alone.OutVoid()), S_OK);
  alone = nullptr;
  struct TrinketHolder : Implements<IUnknown> {
    HRESULT FinalConstruct() override {
      return CoCreateInstance(CLSID_Trinket, Identity(), CLSCTX_INPROC_SERVER, IID_IUnknown, inner.OutVoid());
    }
    ComPtr<IUnknown> inner;
  };
  ComPtr<TrinketHolder> th;
  EXPECT_EQ(MakeObject(&th), CLASS_E_NOAGGREGATION);
}

}  // namespace
