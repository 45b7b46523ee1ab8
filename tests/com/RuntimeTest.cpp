// The runtime without a server: apartments, errors of creation, ProgIDs, streams and the hand-off of
// interface pointers.
#include <gtest/gtest.h>

#include <thread>

#include "testsupport/TestInterfaces.h"
#include "testsupport/Support.h"
#include "com/runtime.h"
#include "win/registry.h"

using namespace zelora::com;

namespace {

class Simple : public Implements<ITestA>, zelora::test::Counted {
 public:
  HRESULT STDMETHODCALLTYPE GetA(LONG* v) override {
    *v = 5;
    return S_OK;
  }
};

TEST(Runtime, ApartmentsCountPerThread) {
  EXPECT_FALSE(IsComInitialized());
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(IID_ITestA, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CO_E_NOTINITIALIZED);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  std::thread([] {
    EXPECT_FALSE(IsComInitialized());
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  EXPECT_TRUE(IsComInitialized());
  CoUninitialize();
  EXPECT_FALSE(IsComInitialized());
  CoUninitialize();  // unbalanced: ignored
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    live_ = zelora::test::LiveObjects();
  }
  void TearDown() override {
    EXPECT_EQ(zelora::test::LiveObjects(), live_);
    CoUninitialize();
  }
  int live_ = 0;
};

TEST_F(RuntimeTest, CreationFailsClearlyForMissingOrBrokenServers) {
  const CLSID clsid = MakeGuid("{0D0E0F10-1112-1314-1516-171819202122}");
  const std::u16string key = u"CLSID\\{0D0E0F10-1112-1314-1516-171819202122}\\InprocServer32";
  ComPtr<IUnknown> p;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.OutVoid()), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(zelora::win::RegistryWriteString(HKEY_CLASSES_ROOT, key, u"", u""), ERROR_SUCCESS);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.OutVoid()), REGDB_E_CLASSNOTREG);
  ASSERT_EQ(zelora::win::RegistryWriteString(HKEY_CLASSES_ROOT, key, u"", u"/nonexistent/server.so"), ERROR_SUCCESS);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.OutVoid()),
            HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  // A shared library that is no server (this layer's own library has no DllGetClassObject).
  const std::string notAServer = zelora::test::ProgramDir() + "/lib/libzelcom.so";
  ASSERT_EQ(zelora::win::RegistryWriteString(HKEY_CLASSES_ROOT, key, u"", std::u16string(notAServer.begin(), notAServer.end())),
            ERROR_SUCCESS);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.OutVoid()), CO_E_ERRORINDLL);
  EXPECT_EQ(LoadedServerCount(), 0u);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(RuntimeTest, ProgIdsFollowCurVer) {
  using zelora::win::RegistryWriteString;
  ASSERT_EQ(RegistryWriteString(HKEY_CLASSES_ROOT, u"Zel.Thing.2\\CLSID", u"", u"{0D0E0F10-1112-1314-1516-171819202122}"),
            ERROR_SUCCESS);
  ASSERT_EQ(RegistryWriteString(HKEY_CLASSES_ROOT, u"Zel.Thing\\CurVer", u"", u"Zel.Thing.2"), ERROR_SUCCESS);
  ASSERT_EQ(RegistryWriteString(HKEY_CLASSES_ROOT, u"Zel.Loop\\CurVer", u"", u"Zel.Loop"), ERROR_SUCCESS);
  ASSERT_EQ(RegistryWriteString(HKEY_CLASSES_ROOT, u"Zel.Bad\\CLSID", u"", u"not a guid"), ERROR_SUCCESS);
  const CLSID expected = MakeGuid("{0D0E0F10-1112-1314-1516-171819202122}");
  struct Case {
    const char16_t* progId;
    HRESULT hr;
  } cases[] = {{u"Zel.Thing.2", S_OK},          {u"zel.thing", S_OK},          {u"Zel.Nothing", CO_E_CLASSSTRING},
               {u"Zel.Loop", CO_E_CLASSSTRING}, {u"CLSID\\x", CO_E_CLASSSTRING}, {u"", CO_E_CLASSSTRING},
               {u"Zel.Bad", REGDB_E_INVALIDVALUE}};
  for (const auto& c : cases) {
    CLSID clsid = IID_ITestA;
    EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.hr);
    EXPECT_EQ(clsid, SUCCEEDED(c.hr) ? expected : CLSID_NULL);
  }
  CLSID viaString{};
  EXPECT_EQ(CLSIDFromString(u"Zel.Thing", &viaString), S_OK);
  EXPECT_EQ(viaString, expected);

  ASSERT_EQ(RegistryWriteString(HKEY_CLASSES_ROOT, u"CLSID\\{0D0E0F10-1112-1314-1516-171819202122}\\ProgID", u"",
                                u"Zel.Thing.2"),
            ERROR_SUCCESS);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(expected, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"Zel.Thing.2");
  CoTaskMemFree(progId);
  EXPECT_EQ(ProgIDFromCLSID(IID_ITestA, &progId), REGDB_E_CLASSNOTREG);
}

TEST_F(RuntimeTest, MemoryStreamReadsWritesAndSeeks) {
  ComPtr<IStream> s;
  ASSERT_EQ(CreateMemoryStream(s.Out()), S_OK);
  ULONG n = 0;
  ASSERT_EQ(s->Write("hello world", 11, &n), S_OK);
  EXPECT_EQ(n, 11u);
  LARGE_INTEGER to{};
  to.QuadPart = 6;
  ULARGE_INTEGER pos{};
  ASSERT_EQ(s->Seek(to, STREAM_SEEK_SET, &pos), S_OK);
  ComPtr<IStream> clone;
  ASSERT_EQ(s->Clone(clone.Out()), S_OK);
  char buf[16] = {};
  EXPECT_EQ(s->Read(buf, 10, &n), S_FALSE);  // fewer bytes than asked
  EXPECT_EQ(std::string(buf, n), "world");
  EXPECT_EQ(clone->Read(buf, 3, &n), S_OK);  // the clone has its own position over the same data
  EXPECT_EQ(std::string(buf, n), "wor");
  to.QuadPart = -1;
  EXPECT_EQ(s->Seek(to, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  STATSTG st{};
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 11u);
  EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
}

TEST_F(RuntimeTest, InterfacesTravelThroughStreamsWithOneReference) {
  ComPtr<Simple> obj = Make<Simple>();
  IStream* stream = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ITestA, obj->Identity(), &stream), S_OK);
  EXPECT_EQ(obj->RefCount(), 2u);
  // Taken out on another thread, as the platform's hand-off is used.
  ComPtr<ITestA> received;
  HRESULT hr = E_FAIL;
  std::thread([&] { hr = CoGetInterfaceAndReleaseStream(stream, IID_ITestA, received.OutVoid()); }).join();
  ASSERT_EQ(hr, S_OK);
  LONG v = 0;
  received->GetA(&v);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(obj->RefCount(), 2u);  // the stream's reference went with the stream
  received = nullptr;

  // A stream dropped without unmarshalling gives its reference back.
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ITestA, obj->Identity(), &stream), S_OK);
  EXPECT_EQ(obj->RefCount(), 2u);
  stream->Release();
  EXPECT_EQ(obj->RefCount(), 1u);

  // Asking for an interface the object lacks fails at either end.
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ITestB, obj->Identity(), &stream), E_NOINTERFACE);
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_ITestA, obj->Identity(), &stream), S_OK);
  void* out = nullptr;
  EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_ITestB, &out), E_NOINTERFACE);
  EXPECT_EQ(obj->RefCount(), 1u);
  // A stream that carries no interface.
  ComPtr<IStream> plain;
  CreateMemoryStream(plain.Out());
  EXPECT_EQ(CoGetInterfaceAndReleaseStream(plain.Detach(), IID_ITestA, &out), E_INVALIDARG);
}

}  // namespace
