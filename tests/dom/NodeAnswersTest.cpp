// The answers kept by node read back as set, unknown, null or a value, while their places are a byte each and
// after the table of values grows past what a byte counts (inline styles can give every element a declaration
// of its own), through growing, forgetting and starting again.
#include <vector>
#include <gtest/gtest.h>

#include "NodeAnswers.h"

namespace zelora::html {
namespace {

TEST(NodeAnswersTest, AnswersReadBackWhateverHowManyValues) {
  const size_t kValueCounts[] = {1, 254, 255, 256, 1000};
  for (size_t count : kValueCounts) {
    SCOPED_TRACE(count);
    std::vector<int> values(count);
    NodeAnswers<int> answers;
    answers.Reset(8);
    answers.Set(0, nullptr);
    // One node per value, the node after each left unknown, the node array grown as it goes.
    for (size_t i = 0; i < count; ++i) {
      const NodeId n = static_cast<NodeId>(2 * i + 2);
      if (n + 1 >= answers.size()) answers.Grow(n + 2);
      answers.Set(n, &values[i]);
      // The first value keeps its place when set again after the table has grown.
      answers.Set(1, &values[0]);
    }
    ASSERT_TRUE(answers.Known(0));
    EXPECT_EQ(answers.Get(0), nullptr);
    EXPECT_EQ(answers.Get(1), &values[0]);
    for (size_t i = 0; i < count; ++i) {
      const NodeId n = static_cast<NodeId>(2 * i + 2);
      ASSERT_TRUE(answers.Known(n)) << i;
      EXPECT_EQ(answers.Get(n), &values[i]) << i;
      EXPECT_FALSE(answers.Known(n + 1)) << i;
    }
    answers.Forget(2);
    EXPECT_FALSE(answers.Known(2));
    EXPECT_EQ(answers.Get(1), &values[0]);
    answers.Reset(3);
    EXPECT_EQ(answers.size(), 3u);
    for (NodeId n = 0; n < 3; ++n) EXPECT_FALSE(answers.Known(n));
    answers.Set(2, &values[count - 1]);
    EXPECT_EQ(answers.Get(2), &values[count - 1]);
  }
}

}  // namespace
}  // namespace zelora::html
