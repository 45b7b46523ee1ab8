#include "Sink.h"

namespace zelora::media {

Sink::~Sink() = default;

void Sink::Flush() {}

}  // namespace zelora::media
