#include "ErrorPage.h"

#include "win/text.h"

namespace zelora::html {

namespace {

const char* Reason(const LoadResult& r) {
  switch (r.failure) {
    case LoadFailure::kInvalid: return "The address is not valid.";
    case LoadFailure::kNotFound: return "The page or its server was not found.";
    case LoadFailure::kConnect: return "The server could not be reached.";
    case LoadFailure::kTimeout: return "The server did not answer in time.";
    case LoadFailure::kRedirects: return "The server sent the request on too many times.";
    case LoadFailure::kTooLarge: return "The page is too large to be shown.";
    case LoadFailure::kProtocol: return "This kind of address cannot be opened.";
    case LoadFailure::kSecurity: return "A secure connection to the server could not be made.";
    case LoadFailure::kHttp: return "The server refused the request.";
    case LoadFailure::kExpired: return "The page was the answer to a form and is no longer kept: send the form again.";
    default: return "The page could not be loaded.";
  }
}

}  // namespace

const char* ErrorPage::Title(const LoadResult& r) {
  switch (r.failure) {
    case LoadFailure::kConnect: return "Cannot connect to server";  // found, but it refused or was out of reach
    case LoadFailure::kNotFound:
    case LoadFailure::kTimeout:
    case LoadFailure::kSecurity:
    case LoadFailure::kRedirects: return "Cannot find server";
    case LoadFailure::kInvalid:
    case LoadFailure::kProtocol: return "Invalid syntax error";
    case LoadFailure::kExpired: return "No page to display";
    case LoadFailure::kHttp:
      if (r.httpStatus == 404) return "HTTP 404 Not Found";
      return "Cannot find server";
    default: return "No page to load";
  }
}

std::string ErrorPage::Escape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string ErrorPage::Html(std::u16string_view url, const LoadResult& result) {
  const std::string title = Title(result);
  std::string out = "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
                    "</h1><p id=\"address\">";
  out += Escape(win::WideToUtf8(url));
  out += "</p><p id=\"reason\">";
  out += Reason(result);
  if (result.failure == LoadFailure::kHttp) out += " (HTTP " + std::to_string(result.httpStatus) + ")";
  out += "</p></body></html>";
  return out;
}

std::string ErrorPage::PlainText(std::string_view text) {
  std::string out = "<html><head><title></title></head><body><pre>";
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out.push_back(c);
  }
  out += "</pre></body></html>";
  return out;
}

std::string ErrorPage::Image(std::u16string_view url) {
  return "<html><head><title></title></head><body><img src=\"" + Escape(win::WideToUtf8(url)) + "\"></body></html>";
}

}  // namespace zelora::html
