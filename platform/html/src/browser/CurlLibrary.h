// libcurl, opened the first time the process fetches over http or https. A process that only reads local
// pages never loads it, nor the libraries of name lookup, encryption and authentication it brings along
// (about thirty, whose loading and set-up every start of a reading process would otherwise pay for).
#pragma once

#include <curl/curl.h>

namespace zelora::html {

class CurlLibrary {
 public:
  // The library with its functions, opened and set up (curl_global_init) on the first call; nullptr when it
  // cannot be opened or lacks one of them (then no http or https page loads, and each says why).
  static const CurlLibrary* The();

  CURLSH* ShareInit() const { return shareInit_(); }
  template <class Value>
  CURLSHcode ShareSetopt(CURLSH* share, CURLSHoption option, Value value) const {
    return shareSetopt_(share, option, value);
  }
  CURL* EasyInit() const { return easyInit_(); }
  template <class Value>
  CURLcode EasySetopt(CURL* handle, CURLoption option, Value value) const {
    return easySetopt_(handle, option, value);
  }
  CURLcode EasyPerform(CURL* handle) const { return easyPerform_(handle); }
  template <class Out>
  CURLcode EasyGetinfo(CURL* handle, CURLINFO info, Out out) const {
    return easyGetinfo_(handle, info, out);
  }
  void EasyCleanup(CURL* handle) const { easyCleanup_(handle); }
  curl_slist* SlistAppend(curl_slist* list, const char* line) const { return slistAppend_(list, line); }
  void SlistFreeAll(curl_slist* list) const { slistFreeAll_(list); }

 private:
  bool Open();

  decltype(&curl_global_init) globalInit_ = nullptr;
  decltype(&curl_share_init) shareInit_ = nullptr;
  decltype(&curl_share_setopt) shareSetopt_ = nullptr;
  decltype(&curl_easy_init) easyInit_ = nullptr;
  decltype(&curl_easy_setopt) easySetopt_ = nullptr;
  decltype(&curl_easy_perform) easyPerform_ = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo_ = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup_ = nullptr;
  decltype(&curl_slist_append) slistAppend_ = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll_ = nullptr;
};

}  // namespace zelora::html
