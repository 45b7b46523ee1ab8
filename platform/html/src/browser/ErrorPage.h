// The page the browser control shows for a load that failed, and the pages it makes for content that is not
// HTML (plain text, images).
#pragma once

#include <string>

#include "Loader.h"

namespace zelora::html {

class ErrorPage {
 public:
  // The title of the error page of a failure: "Cannot find server" (no answer from the server or the file),
  // "Invalid syntax error" (an address that cannot be loaded), "HTTP 404 Not Found" (a 404 without a page of
  // the server), "No page to display" (the kept answer to a form is gone), else "No page to load". These are
  // the titles the browser's history leaves out.
  static const char* Title(const LoadResult& result);
  // UTF-8 markup naming the address (escaped) and what went wrong, under its Title.
  static std::string Html(std::u16string_view url, const LoadResult& result);
  // Markup that shows a plain text (in its own charset: only '<', '>' and '&' are escaped).
  static std::string PlainText(std::string_view text);
  // Markup that shows an image by its address.
  static std::string Image(std::u16string_view url);
  static std::string Escape(std::string_view utf8);
};

}  // namespace zelora::html
