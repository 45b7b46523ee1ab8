// The module's exports and the wrapper object the runtime drives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "EngineTestSupport.h"
#include "VandrelWrap.h"
#include "tts/plugin.h"
#include "win/files.h"
#include "win/types.h"

extern "C" int getObject(int, TsiPlugin**);
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using zelora::engine::test::MakeDataset;

namespace {
void OnIndex(int, uint32_t) {}
}  // namespace

TEST(Wrap, GetObjectQueryAndReferences) {
  TsiPlugin* p = nullptr;
  EXPECT_EQ(getObject(2, &p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(getObject(1, nullptr), 0);
  ASSERT_EQ(getObject(5, &p), 1);
  ASSERT_NE(p, nullptr);
  int out = 7;
  EXPECT_EQ(p->ops->query(p, 6, &out), 1);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(p->ops->query(p, 7, nullptr), 0);
  EXPECT_EQ(p->ops->AddRef(p), 2);
  EXPECT_EQ(p->ops->Release(p), 1);
  EXPECT_EQ(p->ops->command(p, ""), 0);
  EXPECT_EQ(p->ops->command(p, nullptr), 0);
  EXPECT_EQ(p->ops->getParameter(p, 12), 0.0);
  EXPECT_EQ(p->ops->Release(p), 0);
}

TEST(Wrap, InstancesAreReusedOrReplacedAndCallbacksReachTheActiveOne) {
  std::string a = MakeDataset("  synthesis_mode = 1\n", "a");
  std::string b = MakeDataset("  synthesis_mode = 1\n", "b");
  VandrelWrap* w = new VandrelWrap();
  w->AddRef();
  w->ops->setWordIndexCallback(w, &OnIndex, 3);  // no instance yet: ignored
  LogCapture log(1);
  // Every voice stops at the base initialisation for now: a failed record is kept and not retried.
  EXPECT_EQ(w->setActiveInstance(a.c_str(), 1, nullptr, 2), 1);
  ASSERT_NE(w->Active(), nullptr);
  EXPECT_EQ(w->Active()->wordIndexCallback.fn, nullptr);
  w->ops->setWordIndexCallback(w, &OnIndex, 3);
  EXPECT_EQ(w->Active()->wordIndexCallback.fn, &OnIndex);
  EXPECT_EQ(w->Active()->wordIndexCallback.user, 3u);
  EXPECT_EQ(w->setActiveInstance(a.c_str(), 1, nullptr, 2), 1);
  EXPECT_EQ(w->Created(), 1);
  EXPECT_EQ(w->setActiveInstance(b.c_str(), 1, nullptr, 2), 1);
  EXPECT_EQ(w->Created(), 2);
  EXPECT_EQ(w->Active()->wordIndexCallback.fn, nullptr);  // a new instance
  EXPECT_EQ(w->setActiveInstance(a.c_str(), 1, nullptr, 2), 1);
  EXPECT_EQ(w->Created(), 3);
  EXPECT_EQ(w->setActiveInstance(nullptr, 0, nullptr, 0), 1);
  w->ops->setParameter(w, 12, 0.5);
  EXPECT_EQ(w->ops->getParameter(w, 12), 0.5);
  EXPECT_EQ(w->ops->getParameter(w, 13), 0.0);
  EXPECT_EQ(w->Release(), 0);
}

TEST(Wrap, InitialisationFailuresSayWhy) {
  struct Case {
    const char* items;
    const char* message;
  } cases[] = {
      {"  language = 1\n", "synthesis_mode not specified in DDINF"},
      {"  synthesis_mode = 0x1\n", "Problem in base initialisation"},
      {"  synthesis_mode = 1\n  ReadOnlyMemorySize = -5\n", "ReadOnlyMemorySize -5 is invalid"},
  };
  for (const Case& c : cases) {
    std::string dir = MakeDataset(c.items);
    CVandrelInst inst;
    LogCapture log(1);
    EXPECT_EQ(inst.tts_init(dir.c_str(), nullptr), 1);
    EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.message;
  }
  // A one-file image in memory whose image size differs from the configured one.
  {
    const std::string img = zelora::engine::test::OfflBytes(
        "v", "SYNTH\n  synthesis_mode = 1\n  ReadOnlyMemorySize = 16\n", "", "12345678");
    VandrelWrap w;
    LogCapture log(1);
    EXPECT_EQ(w.setActiveInstance(nullptr, 0, img.data(), 0), 1);
    ASSERT_NE(w.Active(), nullptr);
    EXPECT_EQ(w.Active()->DisplayName(), "v");
    EXPECT_TRUE(w.Active()->DatasetDirectory().empty());
    EXPECT_NE(log.Text().find("Failed to read ReadOnlyMemory stuff from OFFLImage file."), std::string::npos);
  }
  // A damaged one-file image.
  std::string dir = zelora::test::TempDir();
  std::ofstream(dir + "/OFFLImage", std::ios::binary) << std::string("\x40\0\0\0junk", 8);
  CVandrelInst inst;
  LogCapture log(1);
  EXPECT_EQ(inst.tts_init(dir.c_str(), nullptr), 1);
  EXPECT_NE(log.Text().find("Failed while loading SynthInfo stuff from OFFLImage file"), std::string::npos);
}

TEST(Wrap, DatasetLanguageAndRateFromAnImage) {
  auto image = [](const std::string& config) { return zelora::engine::test::OfflBytes("", config, "", ""); };
  struct Case {
    const char* rate;
    int expected;
  } cases[] = {{"22000", 22050}, {"22300", 22300}, {"8080", 8080}, {"7921", 8000}, {"0x2B11", 11025}, {"0", 0}};
  VandrelWrap w;
  for (const Case& c : cases) {
    std::string img = image(std::string("SYNTH\n  language = 0x10000\n  sample_rate = ") + c.rate + "\n");
    int lang = -1, rate = -1;
    EXPECT_EQ(w.setDatasetLanguage(img.data(), &lang, &rate), 1) << c.rate;
    EXPECT_EQ(lang, 0x10000);
    EXPECT_EQ(rate, c.expected) << c.rate;
  }
  int lang = -1, rate = -1;
  std::string empty = image("");
  EXPECT_EQ(w.setDatasetLanguage(empty.data(), &lang, &rate), 0);
  EXPECT_EQ(lang, -1);
  std::string bad = image("SYNTH\n");
  bad[8] = 100;  // a name longer than the image
  EXPECT_EQ(w.setDatasetLanguage(bad.data(), &lang, &rate), 0);
  EXPECT_EQ(w.setDatasetLanguage(nullptr, &lang, &rate), 0);
}

TEST(Wrap, RegistrationWritesAndRemovesOnlyItsKey) {
  std::string ini = zelora::tts::RuntimeIniFile();
  zelora::tts::IniWriter(nullptr).WriteString("LanguageIndependent", "Path_Cat7", "/other.so");
  ASSERT_EQ(DllRegisterServer(), 0);
  char value[600];
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "", value, sizeof value, ini.c_str());
  EXPECT_NE(value[0], '\0');
  ASSERT_EQ(DllUnregisterServer(), 0);
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "none", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "none");
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat7", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "/other.so");
}
