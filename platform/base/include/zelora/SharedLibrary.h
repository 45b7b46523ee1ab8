// A system library loaded when it is first needed rather than linked, so that a program pays for loading it
// (and everything it pulls in) only when it uses it. The library stays loaded for the process's life; its
// calls are looked up by name into a table of the caller's.
#pragma once

#include <dlfcn.h>

#include <memory>

namespace zelora {

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {}

  // Looks a call up by name into its slot (null when it is missing).
  template <class Function>
  void Resolve(Function*& slot, const char* name) {
    slot = handle_ ? reinterpret_cast<Function*>(dlsym(handle_, name)) : nullptr;
    complete_ = complete_ && slot != nullptr;
  }

  // The library was loaded and every call looked up so far was found.
  bool Complete() const { return handle_ && complete_; }

  // A new table of the library's calls, filled by resolve(library, table); null when the library cannot be
  // loaded or one of the calls is missing. The table is the caller's to keep for the process's life.
  template <class Table, class Resolver>
  static Table* LoadTable(const char* soname, Resolver resolve) {
    SharedLibrary library(soname);
    auto table = std::make_unique<Table>();
    resolve(library, *table);
    return library.Complete() ? table.release() : nullptr;
  }

 private:
  void* handle_;
  bool complete_ = true;
};

}  // namespace zelora
