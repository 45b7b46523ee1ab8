// The page the browser control shows for a load that failed, and the pages it makes for content that is not
// HTML (plain text, images).
#pragma once

#include <string>

#include "Loader.h"

namespace zelora::html {

class ErrorPage {
 public:
  // UTF-8 markup naming the address (escaped) and what went wrong.
  static std::string Html(std::u16string_view url, const LoadResult& result);
  // Markup that shows a plain text (in its own charset: only '<', '>' and '&' are escaped).
  static std::string PlainText(std::string_view text);
  // Markup that shows an image by its address.
  static std::string Image(std::u16string_view url);
  static std::string Escape(std::string_view utf8);
};

}  // namespace zelora::html
