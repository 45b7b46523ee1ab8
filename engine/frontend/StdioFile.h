// A C stream that closes itself when it goes out of scope.
#pragma once

#include <cstdio>
#include <memory>

namespace zelora::engine {

struct StdioFileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};
using StdioFile = std::unique_ptr<FILE, StdioFileCloser>;

}  // namespace zelora::engine
