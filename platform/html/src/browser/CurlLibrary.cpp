#include "CurlLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace zelora::html {

namespace {

// The library's name with the version of its interface that the header describes (Debian's libcurl4).
constexpr const char* kCurlLibraryName = "libcurl.so.4";

template <class Function>
bool ResolveCurlFunction(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

}  // namespace

bool CurlLibrary::Open() {
  void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "zelora: http and https are not available: %s\n", dlerror());
    return false;
  }
  // Kept open until the process ends: the session's shared cookie store lives in it.
  const bool all = ResolveCurlFunction(library, "curl_global_init", &globalInit_) &&
                   ResolveCurlFunction(library, "curl_share_init", &shareInit_) &&
                   ResolveCurlFunction(library, "curl_share_setopt", &shareSetopt_) &&
                   ResolveCurlFunction(library, "curl_easy_init", &easyInit_) &&
                   ResolveCurlFunction(library, "curl_easy_setopt", &easySetopt_) &&
                   ResolveCurlFunction(library, "curl_easy_perform", &easyPerform_) &&
                   ResolveCurlFunction(library, "curl_easy_getinfo", &easyGetinfo_) &&
                   ResolveCurlFunction(library, "curl_easy_cleanup", &easyCleanup_) &&
                   ResolveCurlFunction(library, "curl_slist_append", &slistAppend_) &&
                   ResolveCurlFunction(library, "curl_slist_free_all", &slistFreeAll_);
  if (!all) {
    std::fprintf(stderr, "zelora: http and https are not available: %s lacks a function\n", kCurlLibraryName);
    return false;
  }
  return globalInit_(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

const CurlLibrary* CurlLibrary::The() {
  static const CurlLibrary* library = [] {
    auto* made = new CurlLibrary();
    if (made->Open()) return static_cast<const CurlLibrary*>(made);
    delete made;
    return static_cast<const CurlLibrary*>(nullptr);
  }();
  return library;
}

}  // namespace zelora::html
