// A position's ancestor stack answers whether a tag is on it exactly as a pass over it would, through pushes and
// pops of nested elements of one tag, copies, clears and tags outside the component's numbers.
#include <gtest/gtest.h>

#include <vector>

#include "dax/model/AncestorStack.h"

namespace {

bool OnStack(const std::vector<int32_t>& tags, int32_t tag) {
  for (int32_t t : tags)
    if (t == tag) return true;
  return false;
}

void ExpectSameAnswers(const CAncestorStack& stack, const std::vector<int32_t>& tags) {
  for (int32_t tag : {-1, 0, 1, 63, 64, 67, 95, 127, 128, 500}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(stack.ContainsTag(tag), OnStack(tags, tag));
    EXPECT_EQ(stack.ContainsEither(tag, 67), OnStack(tags, tag) || OnStack(tags, 67));
  }
}

TEST(AncestorStackTest, AnswersAsAPassOverTheStack) {
  // Pushes (+tag) and pops (0) with the same tag nested, on both halves of the set and outside it; the stack is
  // checked after each step, and a copy of it and a cleared copy after all of them.
  const std::vector<std::vector<int32_t>> walks = {
      {+67, +67, 0, 0, 0},
      {+1, +64, +1, 0, 0, +64, 0, 0},
      {+127, +500, +500, 0, +127, 0, 0},
      {+63, +64, 0, +63, 0, 0},
  };
  for (const auto& walk : walks) {
    CAncestorStack stack;
    std::vector<int32_t> tags;
    for (int32_t step : walk) {
      if (step == 0) {
        stack.PopBack();
        if (!tags.empty()) tags.pop_back();
      } else {
        stack.PushBack({step, 0});
        tags.push_back(step);
      }
      ExpectSameAnswers(stack, tags);
    }
    stack.PushBack({95, 0});
    tags.push_back(95);
    const CAncestorStack copy(stack);
    ExpectSameAnswers(copy, tags);
    stack.Clear();
    ExpectSameAnswers(stack, {});
  }
}

}  // namespace
