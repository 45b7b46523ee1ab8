// The debug stream and the format ring. The trace switch is process-wide; each case sets it as it needs.
#include <gtest/gtest.h>

#include <string>

#include "Cout.h"
#include "EngineTestSupport.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;

TEST(DebugStream, NothingIsBufferedOrSentWhileTraceIsOff) {
  SetTraceSwitch(0);
  LogCapture log(3);
  COUT out;
  out << "text " << 5 << 2.5 << 'c';
  EXPECT_EQ(out.Buffered(), "");
  out << coutEnd;
  VLOG_TRACE("X::y", "a trace");
  VLOG_WARN("X::y", "a warning");
  VLOG_ERROR("X::y", "an error %d", 3);
  std::string text = log.Text();
  EXPECT_EQ(text.find("trace"), std::string::npos);
  EXPECT_EQ(text.find("warning"), std::string::npos);
  EXPECT_NE(text.find("vandesk E X::y"), std::string::npos);
  EXPECT_NE(text.find("an error 3"), std::string::npos);
}

TEST(DebugStream, LinesReachTheLogAsTheyStand) {
  SetTraceSwitch(1);
  {
    LogCapture log(3);
    COUT out;
    out << "100% of " << 3 << " at %s" << coutEnd;
    EXPECT_EQ(out.Buffered(), "");
    EXPECT_NE(log.Text().find("vandesk T COUT (Cout.cpp:"), std::string::npos);
  }
  {
    LogCapture log(2);  // traces not wanted by the runtime: the line is dropped
    COUT out;
    out << "dropped" << coutEnd;
    EXPECT_EQ(log.Text(), "");
  }
  {
    LogCapture log(3);
    COUT out;
    out << "100% of " << 3 << " at %s" << coutEnd;
    EXPECT_NE(log.Text().find("): 100% of 3 at %s\n"), std::string::npos);
  }
  SetTraceSwitch(0);
}

TEST(DebugStream, FormatRingWrapsAndCutsLongResults) {
  const std::string big(3999, 'x');
  const char* first = nullptr;
  const char* prev = nullptr;
  // Results follow each other until fewer than 4096 bytes are left.
  for (int i = 0; i < 12 && !first; ++i) {
    const char* r = format("%s%d", big.c_str(), i % 10);
    ASSERT_NE(r, nullptr);
    if (prev && r < prev) {
      first = r;
    } else if (prev) {
      EXPECT_EQ(r, prev + 4001);
    }
    prev = r;
  }
  ASSERT_NE(first, nullptr);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(format("%s%d", big.c_str(), i), first + 4001 * i);
  const char* seventh = format("%s", big.c_str());
  EXPECT_EQ(seventh, first);  // six results fill the ring; the seventh starts over

  ::testing::internal::CaptureStderr();
  const std::string huge(5000, 'y');
  const char* cut = format("%s", huge.c_str());
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(std::string(cut), std::string(4095, 'y'));
  EXPECT_NE(err.find("format(): too much output for `yyy"), std::string::npos);
}
