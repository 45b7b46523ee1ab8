// A control's number as its text.
#include "NumberText.h"

#include <cmath>
#include <cstdio>

namespace zelora::msaa::atspi {

std::u16string NumberText(double value) {
  if (!std::isfinite(value)) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text = buffer;
  // The zeros the format gives past the last decimal the number has, and a point left alone.
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return std::u16string(text.begin(), text.end());
}

}  // namespace zelora::msaa::atspi
