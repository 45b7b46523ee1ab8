// The libraries' diagnostic lines: each text leaves as exactly one line, however long, formatted or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>

#include "testsupport/Support.h"
#include "zelora/log.h"

namespace {

// What `write` sends to the standard error stream.
std::string ErrorOutput(const std::function<void()>& write) {
  const std::string path = zelora::test::TempDir("log") + "/stderr";
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, STDERR_FILENO);
  close(file);
  write();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LogTest, EveryTextLeavesAsOneLine) {
  const std::string longest(1023, 'a'), boundary(1024, 'b'), heap(5000, 'c');
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string want;
  } cases[] = {
      {"plain", [] { zelora::log::Write("zelora: the tables were laid out again"); },
       "zelora: the tables were laid out again\n"},
      {"already ended", [] { zelora::log::Write("ended\n"); }, "ended\n"},
      {"empty", [] { zelora::log::Write(""); }, "\n"},
      {"fills the stack buffer", [&] { zelora::log::Write(longest); }, longest + "\n"},
      {"one past the stack buffer", [&] { zelora::log::Write(boundary); }, boundary + "\n"},
      {"long", [&] { zelora::log::Write(heap); }, heap + "\n"},
      {"formatted", [] { zelora::log::Writef("%s:%d: %s", "File.cpp", 12, "check failed: x"); },
       "File.cpp:12: check failed: x\n"},
      {"formatted, long", [&] { zelora::log::Writef("[%s]", heap.c_str()); }, "[" + heap + "]\n"},
      {"formatted, at the boundary", [&] { zelora::log::Writef("%s", boundary.c_str()); }, boundary + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOutput(c.write), c.want);
  }
}

}  // namespace
