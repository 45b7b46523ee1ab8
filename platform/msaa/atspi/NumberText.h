// A control's number (a slider's, a spin button's) as the text it is read by: whole numbers without a point,
// others with the decimals they have, to the sixth ("2.1", not "2.100000").
#pragma once

#include <string>

namespace zelora::msaa::atspi {

std::u16string NumberText(double value);

}  // namespace zelora::msaa::atspi
