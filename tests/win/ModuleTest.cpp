// Modules: loading by mapped name, reference counts and DllMain, exports by name and ordinal, module handles
// and file names, providers, and the detach at ExitProcess.
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "ProgramFolder.h"
#include "testsupport/Support.h"
#include "win/module.h"
#include "win/process.h"

using namespace zelora;
using zelora::test::ReadText;
using zelora::test::WriteText;

namespace {

int Count(const char* variable) {
  const char* v = getenv(variable);
  return v ? atoi(v) : 0;
}

class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"ZELTEST_ATTACH", "ZELTEST_DETACH", "ZELTEST_DETACH_AT_EXIT", "ZELTEST_INSTANCE",
                          "ZELTEST_REFUSE_ATTACH", "ZELTEST_MARKER"})
      unsetenv(v);
    // Each test has its own copies, so each loads modules of its own.
    std::filesystem::copy_file(Helper("TestModule.so"), prog_ / "TestModule.so");
    std::filesystem::create_directories(prog_ / "plugins");
    std::filesystem::copy_file(Helper("TestModule.so"), prog_ / "plugins/Engine.so");
  }
  static std::string Helper(const std::string& name) { return std::string(ZELORA_WIN_HELPERS) + "/" + name; }

  test::TempProgramFolder prog_;
};

using AddFn = int (*)(int, int);
using NegFn = int (*)(int);
using SelfFn = HMODULE (*)();

std::string FileName(HMODULE m) {
  char buf[PATH_MAX];
  DWORD n = GetModuleFileNameA(m, buf, sizeof buf);
  return std::string(buf, n);
}

}  // namespace

TEST_F(Modules, LoadByMappedNameCountsReferencesAndCallsDllMain) {
  HMODULE h = LoadLibraryA("TestModule.dll");
  ASSERT_NE(h, nullptr) << win::LastModuleError();
  EXPECT_EQ(Count("ZELTEST_ATTACH"), 1);
  EXPECT_EQ(getenv("ZELTEST_INSTANCE"), std::to_string(reinterpret_cast<uintptr_t>(h)));
  EXPECT_EQ(LoadLibraryA("testmodule.DLL"), h);
  EXPECT_EQ(LoadLibraryW(u"TestModule"), h);
  EXPECT_EQ(Count("ZELTEST_ATTACH"), 1);
  EXPECT_EQ(GetModuleHandleA("TESTMODULE.dll"), h);

  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Count("ZELTEST_DETACH"), 0);
  EXPECT_EQ(GetModuleHandleW(u"TestModule.dll"), h);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Count("ZELTEST_DETACH"), 1);
  EXPECT_EQ(GetModuleHandleA("TestModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // Loaded again (by its full path): a new handle, attached again.
  HMODULE again = LoadLibraryA((prog_ / "TestModule.so").c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, h);
  EXPECT_EQ(Count("ZELTEST_ATTACH"), 2);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(Count("ZELTEST_DETACH"), 2);

  // A data-file load calls no DllMain.
  HMODULE data = LoadLibraryExA("TestModule.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(Count("ZELTEST_ATTACH"), 2);
  EXPECT_EQ(Count("ZELTEST_DETACH"), 2);
}

TEST_F(Modules, ExportsByNameAndByOrdinal) {
  HMODULE h = LoadLibraryA("TestModule.dll");
  ASSERT_NE(h, nullptr);
  auto add = reinterpret_cast<AddFn>(GetProcAddress(h, "TestAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  // A symbol of a library the module depends on is not its export.
  EXPECT_EQ(GetProcAddress(h, "GetLastError"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);

  EXPECT_EQ(reinterpret_cast<AddFn>(GetProcAddress(h, MAKEINTRESOURCE(1))), add);
  auto multiply = reinterpret_cast<AddFn>(GetProcAddress(h, MAKEINTRESOURCE(7)));
  ASSERT_NE(multiply, nullptr);
  EXPECT_EQ(multiply(6, 7), 42);
  auto negate = reinterpret_cast<NegFn>(GetProcAddress(h, MAKEINTRESOURCE(9)));
  ASSERT_NE(negate, nullptr);
  EXPECT_EQ(negate(5), -5);
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(2)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // The executable exports no ordinal table: the library's is not found through it.
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), MAKEINTRESOURCE(1)), nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetProcAddress(h, "TestAdd"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Modules, HandlesFromAddressesAndFileNames) {
  HMODULE h = LoadLibraryA("TestModule.dll");
  ASSERT_NE(h, nullptr);
  auto self = reinterpret_cast<SelfFn>(GetProcAddress(h, "TestSelf"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), h);

  HMODULE exe = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(&Count), &exe));
  EXPECT_EQ(exe, GetModuleHandleA(nullptr));
  EXPECT_EQ(FileName(nullptr), std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(FileName(h), prog_ / "TestModule.so");

  // The layer's own library, loaded by the dynamic linker, by name and by address.
  HMODULE lib = GetModuleHandleA("libzelwin.so");
  ASSERT_NE(lib, nullptr);
  HMODULE byAddress = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(&GetLastError), &byAddress));
  EXPECT_EQ(byAddress, lib);
  EXPECT_EQ(std::filesystem::path(FileName(lib)).filename(), "libzelwin.so");
  EXPECT_TRUE(FreeLibrary(lib));  // not loaded by LoadLibrary: nothing to do
  EXPECT_EQ(GetModuleHandleA("libzelwin.so"), lib);

  // A module in a sub-folder is a module of its own.
  HMODULE engine = LoadLibraryA("plugins\\Engine.dll");
  ASSERT_NE(engine, nullptr);
  EXPECT_NE(engine, h);
  EXPECT_EQ(FileName(engine), prog_ / "plugins/Engine.so");
  EXPECT_EQ(GetModuleHandleA("engine.dll"), engine);

  // A name that does not fit is cut, and the answer is the buffer size.
  char small[5];
  EXPECT_EQ(GetModuleFileNameA(h, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(small), (prog_ / "TestModule.so").substr(0, 4));
  char16_t wide[PATH_MAX];
  EXPECT_EQ(GetModuleFileNameW(h, wide, PATH_MAX), (prog_ / "TestModule.so").size());

  // Without UNCHANGED_REFCOUNT, GetModuleHandleEx adds a reference that FreeLibrary drops.
  HMODULE counted = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(0, "TestModule.dll", &counted));
  EXPECT_EQ(counted, h);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Count("ZELTEST_DETACH"), 0);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Count("ZELTEST_DETACH"), 1);
  EXPECT_TRUE(FreeLibrary(engine));
}

TEST_F(Modules, RefusedAttachUnloadsAndReportsTheFailure) {
  setenv("ZELTEST_REFUSE_ATTACH", "1", 1);
  EXPECT_EQ(LoadLibraryA("TestModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(Count("ZELTEST_ATTACH"), 1);
  EXPECT_EQ(Count("ZELTEST_DETACH"), 1);
  EXPECT_EQ(GetModuleHandleA("TestModule.dll"), nullptr);
  unsetenv("ZELTEST_REFUSE_ATTACH");
  HMODULE h = LoadLibraryA("TestModule.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Count("ZELTEST_ATTACH"), 2);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Count("ZELTEST_DETACH"), 2);
}

TEST_F(Modules, MissingAndDamagedModules) {
  EXPECT_EQ(LoadLibraryA("nothere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA("plugins\\nothere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  WriteText(prog_ / "damaged.so", "this is not a library");
  EXPECT_EQ(LoadLibraryA("damaged.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_NE(win::LastModuleError(), "");
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  // Modules are never taken from the data folder, where the user's files go.
  std::filesystem::create_directories(station::DataDir());
  std::filesystem::copy_file(Helper("TestModule.so"), station::DataDir() + "/Planted.so");
  EXPECT_EQ(LoadLibraryA("Planted.dll"), nullptr);
}

namespace {
struct Bundle : win::ModuleExtension {
  std::string folder;
};
}  // namespace

TEST_F(Modules, ProvidersStandInForModulesThatAreNotLibraries) {
  int asked = 0;
  int id = win::RegisterModuleProvider([&](const win::ModuleRequest& r) -> std::shared_ptr<win::ModuleExtension> {
    if (std::filesystem::path(r.stem).filename() != "zelres") return nullptr;
    ++asked;
    auto b = std::make_shared<Bundle>();
    b->folder = r.stem;
    return b;
  });
  HMODULE res = LoadLibraryA("zelres.dll");
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(LoadLibraryExA("ZELRES.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE), res);
  EXPECT_EQ(asked, 1);
  auto ext = std::dynamic_pointer_cast<Bundle>(win::GetModuleExtension(res));
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->folder, prog_ / "zelres");
  std::weak_ptr<Bundle> watch = ext;
  ext.reset();
  EXPECT_EQ(GetModuleHandleA("zelres.dll"), res);
  EXPECT_EQ(FileName(res), prog_ / "zelres");
  EXPECT_EQ(GetProcAddress(res, "anything"), nullptr);

  HMODULE lib = LoadLibraryA("TestModule.dll");  // declined by the provider: a library as usual
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(win::GetModuleExtension(lib), nullptr);
  EXPECT_TRUE(FreeLibrary(lib));

  EXPECT_TRUE(FreeLibrary(res));
  EXPECT_FALSE(watch.expired());
  EXPECT_TRUE(FreeLibrary(res));
  EXPECT_TRUE(watch.expired());
  win::UnregisterModuleProvider(id);
  EXPECT_EQ(LoadLibraryA("zelres.dll"), nullptr);

  // Any module can carry an extension, the executable too.
  auto mine = std::make_shared<Bundle>();
  EXPECT_TRUE(win::SetModuleExtension(GetModuleHandleA(nullptr), mine));
  EXPECT_EQ(win::GetModuleExtension(nullptr), mine);
  EXPECT_TRUE(win::SetModuleExtension(nullptr, nullptr));
  EXPECT_EQ(win::GetModuleExtension(nullptr), nullptr);
  EXPECT_FALSE(win::SetModuleExtension(reinterpret_cast<HMODULE>(0x4), mine));
}

// A library that stands in for modules (the resource library) takes its provider with it when it is unloaded,
// as it is when a hook library that needs it refuses to attach: the loads after it do not call into what is gone.
TEST_F(Modules, ProvidersGoWithTheirLibrary) {
  void* res = dlopen(ZELORA_RES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(res, nullptr) << dlerror();
  dlclose(res);
  ASSERT_EQ(dlopen(ZELORA_RES_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
  EXPECT_EQ(LoadLibraryA("nothere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

ZELORA_CHILD(LoadAndExit) {
  if (!LoadLibraryA("TestModule.dll")) return 10;
  ExitProcess(7);
}

TEST_F(Modules, ExitProcessDetachesLibrariesStillLoaded) {
  const std::string marker = test::TempDir("exit") + "/marker";
  setenv("ZELTEST_MARKER", marker.c_str(), 1);
  pid_t child = test::SpawnChild("LoadAndExit");
  ASSERT_GT(child, 0);
  EXPECT_EQ(test::WaitChild(child, 120000), 7);
  EXPECT_EQ(ReadText(marker), "detached at exit");
  unsetenv("ZELTEST_MARKER");
}
