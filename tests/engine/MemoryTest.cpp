// The instance's memory pool and the voice memory image: blocks, guards, a build written and mapped back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "EngineTestSupport.h"
#include "GlobalMem.h"
#include "VandrelInst.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using zelora::engine::test::MakeDataset;
using zelora::engine::test::ReadAll;

TEST(Pool, BlocksChunksAndGuards) {
  CVandrelInst inst;
  LogCapture log(1);
  EXPECT_EQ(inst.my_malloc(0, 4, 0), nullptr);
  EXPECT_NE(log.Text().find("problem, attempt to allocate space of size 0"), std::string::npos);
  ASSERT_EQ(inst.my_malloc_init(), 0);
  uint8_t* a = static_cast<uint8_t*>(inst.my_malloc(51200, 1, 0));
  uint8_t* b = static_cast<uint8_t*>(inst.my_malloc(1, 3, 0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b, a + 51204);  // rounded to 4, plus 4 bytes of slack
  memset(a, 0x11, 51200);
  // A block larger than the rest of the chunk gets a new chunk of its own size; the old one shrinks in place.
  uint8_t* c = static_cast<uint8_t*>(inst.my_malloc(200000, 1, 0));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(inst.ChunkCount(), 2u);
  EXPECT_EQ(inst.ChunkData(0), a);
  EXPECT_EQ(inst.ChunkSize(0), 51204u + 8u);
  EXPECT_EQ(inst.ChunkSize(1), 200004u);
  EXPECT_EQ(c, inst.ChunkData(1));
  EXPECT_EQ(a[51199], 0x11);
  EXPECT_EQ(inst.memory_check(), 0);
  EXPECT_EQ(inst.my_malloc(SIZE_MAX / 2, 4, 0), nullptr);  // no overflow into a small block

  uint8_t* plain = static_cast<uint8_t*>(inst.my_malloc(4, 4, 1));
  ASSERT_NE(plain, nullptr);
  free(plain);

  inst.ChunkData(0)[-1] = 0;
  LogCapture log2(1);
  EXPECT_EQ(inst.memory_check(), 1);
  EXPECT_NE(log2.Text().find("chunk 0 corrputed at beginning"), std::string::npos);
  inst.ChunkData(0)[-1] = '@';
  inst.ChunkData(1)[inst.ChunkSize(1)] = 0;
  EXPECT_EQ(inst.memory_check(), 1);
  inst.ChunkData(1)[inst.ChunkSize(1)] = '@';
  ASSERT_EQ(inst.my_malloc_flush(), 0);
  EXPECT_EQ(inst.memory_check(), 0);
}

TEST(Image, BuiltThenMappedBack) {
  const std::string items = "  synthesis_mode = 1\n  DataSetName = \"Test Voice\"\n  language = 0x10000\n  sample_rate = 22000\n";
  std::string dir = MakeDataset(items);
  std::string out = zelora::test::TempDir("image");
  {
    CVandrelInst builder;
    builder.RequestImageBuild(out);
    EXPECT_EQ(builder.tts_init(dir.c_str(), nullptr), 1);  // stops at the stages still to come
    CGlobalMem& g = builder.GlobalMem();
    ASSERT_TRUE(g.Building());
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(g.getNamedBlock(3, 2, (dir + "/synth_tree").c_str(), &a), 0);
    ASSERT_EQ(g.getNamedBlock(1, 8, (dir + "/leafs").c_str(), &b), 0);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 8);
    memcpy(a, "tree!", 6);
    memcpy(b, "leaves", 7);
    ASSERT_EQ(g.writeImages(dir.c_str()), 0);
  }
  // The source dataset folder is left as it was.
  EXPECT_EQ(ReadAll(dir + "/synthInfo"), "SYNTH\n" + items);
  EXPECT_EQ(ReadAll(out + "/ReadOnlyMemoryOffset"), "OFFSET\t\t\t\n FastLoadImageVersion=31.00\n /synth_tree=0\n /leafs=8\n");
  std::string config = ReadAll(out + "/synthInfo");
  EXPECT_NE(config.find("\n  ReadOnlyMemorySize=16\n"), std::string::npos);
  EXPECT_NE(config.find("\n  ReadOnlyMemoryImageFN=./ReadOnlyMemoryImage\n"), std::string::npos);
  EXPECT_NE(config.find("\n  vandrelversion=31\n"), std::string::npos);

  std::string offl = ReadAll(out + "/OFFLImage");
  OfflHeader h;
  ASSERT_TRUE(ParseOfflImage(reinterpret_cast<const uint8_t*>(offl.data()), offl.size(), &h));
  EXPECT_EQ(h.name, "Test Voice");
  EXPECT_EQ(h.imageSize, 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.image)), "tree!");

  // Loading the built folder maps the image: blocks found by name, no data file read.
  CVandrelInst loader;
  EXPECT_EQ(loader.tts_init(out.c_str(), nullptr), 1);
  EXPECT_TRUE(loader.ImageInMemory());
  EXPECT_EQ(loader.DisplayName(), "Test Voice");
  CGlobalMem& g = loader.GlobalMem();
  EXPECT_TRUE(g.isImageLoaded());
  EXPECT_TRUE(g.hasBlockOffset((out + "/leafs").c_str()));
  void* p = nullptr;
  ASSERT_EQ(g.getNamedBlock(1, 8, (out + "/leafs").c_str(), &p), 1);
  EXPECT_STREQ(static_cast<const char*>(p), "leaves");
  EXPECT_EQ(g.getNamedBlock(2, 8, (out + "/leafs").c_str(), &p), 2);  // would run past the image
  ASSERT_EQ(g.getNamedBlock(1, 8, (out + "/unknown").c_str(), &p), 0);   // a fresh pool block

  // The separate image file is mapped too when the configuration names it.
  std::remove((out + "/OFFLImage").c_str());
  CVandrelInst second;
  EXPECT_EQ(second.tts_init(out.c_str(), nullptr), 1);
  EXPECT_TRUE(second.GlobalMem().isImageLoaded());
}

TEST(Image, SpliceImageBuiltThenMappedBack) {
  std::string dir = MakeDataset("  synthesis_mode = 1\n  MaxChunkForPSFastLoadBuild = 1\n");
  std::string out = zelora::test::TempDir("image");
  {
    CVandrelInst builder;
    builder.RequestImageBuild(out);
    builder.tts_init(dir.c_str(), nullptr);
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(builder.getSpliceMemory(5, 1, &a), 0);
    ASSERT_EQ(builder.getSpliceMemory(2, 4, &b), 0);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 8);
    memcpy(a, "splice", 7);
    LogCapture log(1);
    void* big = nullptr;
    ASSERT_EQ(builder.getSpliceMemory(2, 1 << 20, &big), 0);  // more than the splice image holds: the heap
    EXPECT_NE(log.Text().find("Trying to request more memory than allocated"), std::string::npos);
    ASSERT_EQ(builder.GlobalMem().writeImages(dir.c_str()), 0);
  }
  EXPECT_EQ(ReadAll(out + "/PSReadOnlyMemoryImage").size(), 8u + 16u);
  EXPECT_NE(ReadAll(out + "/synthInfo").find("\n  PSReadOnlyMemoryImageFN=./PSReadOnlyMemoryImage\n"), std::string::npos);

  CVandrelInst loader;
  loader.tts_init(out.c_str(), nullptr);
  void* p = nullptr;
  ASSERT_EQ(loader.getSpliceMemory(5, 1, &p), 1);
  EXPECT_STREQ(static_cast<const char*>(p), "splice");
}

TEST(Image, SizeMismatchLeavesZeroedMemory) {
  std::string dir = MakeDataset("  synthesis_mode = 1\n  ReadOnlyMemorySize = 32\n  ReadOnlyMemoryImageFN = ./ReadOnlyMemoryImage\n");
  std::string head("\x10\0\0\0\0\0\xF8\x41", 8);
  std::ofstream(dir + "/ReadOnlyMemoryImage", std::ios::binary) << head << std::string(16, 'z');
  CVandrelInst inst;
  LogCapture log(3);
  zelora::engine::SetTraceSwitch(1);
  EXPECT_EQ(inst.tts_init(dir.c_str(), nullptr), 1);
  zelora::engine::SetTraceSwitch(0);
  EXPECT_FALSE(inst.GlobalMem().isImageLoaded());
  ASSERT_NE(inst.GlobalMem().Base(), nullptr);
  EXPECT_EQ(inst.GlobalMem().Base()[0], 0);
  EXPECT_NE(log.Text().find("ReadOnlyMemorySize = 32 and readonlyimage = 16 file are different."), std::string::npos);
}

TEST(Image, DamagedOneFileImagesAreRefused) {
  const std::string config = "SYNTH\n  synthesis_mode=1\n";
  const std::string good = zelora::engine::test::OfflBytes("nm", config, "", "data");
  OfflHeader h;
  ASSERT_TRUE(ParseOfflImage(reinterpret_cast<const uint8_t*>(good.data()), good.size(), &h));
  EXPECT_EQ(h.config, config);
  // Every cut and every length pushed past the end is refused.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::string bad = good.substr(0, cut);
    EXPECT_FALSE(ParseOfflImage(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &h)) << cut;
  }
  for (size_t at : {size_t{8}, size_t{14}, 18 + config.size(), 22 + config.size()}) {
    std::string bad = good;
    uint32_t huge = 0xFFFFFFF0u;
    memcpy(bad.data() + at, &huge, 4);
    EXPECT_FALSE(ParseOfflImage(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &h)) << at;
  }
}
