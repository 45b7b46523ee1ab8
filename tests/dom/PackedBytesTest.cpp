// A shown page's source reads back byte for byte as received (what Save As and View Source write), before,
// while and after it is packed; a packed source lets go of the page it came from, and one that does not pack
// smaller is kept as received.
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <gtest/gtest.h>

#include "PackedBytes.h"

namespace zelora::html {
namespace {

std::string Markup(size_t bytes) {
  std::string s = "<!DOCTYPE html><html><body><table>\r\n";
  for (int i = 0; s.size() < bytes; ++i)
    s += "<tr><td>" + std::to_string(i) + "</td><td>Item \xC3\xA9 " + std::to_string(i * 7919 % 1000) + "</td></tr>\n";
  s.resize(bytes);
  s[bytes / 2] = '\0';  // any byte at all
  return s;
}

std::string Noise(size_t bytes) {
  std::mt19937 random(52);
  std::string s(bytes, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

TEST(PackedBytesTest, ReadsBackAsReceived) {
  const struct {
    const char* what;
    std::string body;
    bool packs;
  } cases[] = {
      {"nothing received", "", false},
      {"a short page", Markup(300), false},
      {"a long page", Markup(1 << 20), true},
      {"bytes that do not pack", Noise(100000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = std::make_shared<LoadResult>();
    page->body = c.body;
    std::weak_ptr<const LoadResult> received = page;
    PackedBytes source(std::move(page));
    std::string read;
    ASSERT_TRUE(source.Read(&read));
    EXPECT_EQ(read, c.body);
    source.Pack();
    EXPECT_EQ(source.IsPacked(), c.packs);
    EXPECT_EQ(received.expired(), c.packs);
    read = "left over";
    ASSERT_TRUE(source.Read(&read));
    EXPECT_EQ(read, c.body);
    EXPECT_EQ(source.size(), c.body.size());
  }
}

TEST(PackedBytesTest, ReadWhilePackingAside) {
  const std::string body = Markup(3 << 20);
  auto page = std::make_shared<LoadResult>();
  page->body = body;
  auto source = std::make_shared<PackedBytes>(std::move(page));
  std::thread packer([source] { source->Pack(); });
  do {
    std::string read;
    ASSERT_TRUE(source->Read(&read));
    ASSERT_EQ(read, body);
  } while (!source->IsPacked());
  packer.join();
  std::string read;
  ASSERT_TRUE(source->Read(&read));
  EXPECT_EQ(read, body);
}

}  // namespace
}  // namespace zelora::html
