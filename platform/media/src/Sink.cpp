#include "Sink.h"

namespace zelora::media {

Sink::~Sink() = default;

}  // namespace zelora::media
