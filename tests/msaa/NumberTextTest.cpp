// The text a control's number is read by.
#include <gtest/gtest.h>

#include <cmath>

#include "NumberText.h"

namespace {

TEST(NumberText, WholeNumbersAndTheDecimalsANumberHas) {
  const struct {
    double value;
    const char16_t* text;
  } kCases[] = {
      {50, u"50"},       {0, u"0"},          {-0.0, u"0"},         {-3, u"-3"},
      {2.1, u"2.1"},     {0.25, u"0.25"},    {-1.5, u"-1.5"},      {1e12, u"1000000000000"},
      {0.1234567, u"0.123457"}, {2.0000001, u"2"}, {NAN, u""},     {INFINITY, u""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(zelora::msaa::atspi::NumberText(c.value), c.text) << c.value;
  }
}

}  // namespace
