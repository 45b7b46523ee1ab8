// Generated pages for the benchmarks: about 1 MB of ordinary content (optionally with tables and
// preformatted text), a table of 10 000 rows, and hostile pages of megabytes. The words come from a fixed pseudo-random sequence, so every
// run sees the same pages.
#pragma once

#include <cstdint>
#include <string>

namespace zelora::bench {

class Words {
 public:
  std::string Next() {
    static const char* const kWords[] = {"the",    "quick",  "brown",   "fox",   "jumps",  "over",   "lazy",
                                         "dog",    "reader", "browser", "page",  "speech", "voice",  "table",
                                         "link",   "form",   "access",  "blind", "heading", "paragraph", "list"};
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return kWords[(state_ >> 33) % (sizeof kWords / sizeof kWords[0])];
  }
  std::string Sentence(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      s += Next();
    }
    return s;
  }
  unsigned Number() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state_ >> 40) % 100000;
  }

 private:
  uint64_t state_ = 42;
};

// About 1 MB of ordinary content: headings, paragraphs with links, lists, images and now and then a form; with
// `tablesAndPre`, also now and then a small table and a preformatted block of several lines.
inline std::string GeneratePage(bool tablesAndPre) {
  {
    Words w;
    std::string s =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>A large page</title><style>"
        ".section{margin:1em} .note{color:gray} #header ul li{display:inline} .hidden{display:none}"
        " div.box > p{visibility:visible} a:hover{color:red}</style></head><body>\n"
        "<div id=\"header\"><ul class=\"nav\"><li><a href=\"/\">Home</a></li><li><a href=\"/news\">News</a></li>"
        "</ul></div>\n";
    for (int i = 0; s.size() < 1000000; ++i) {
      s += "<div class=\"section\" id=\"s" + std::to_string(i) + "\">\n  <h2>Section " + std::to_string(i) +
           "</h2>\n  <p>" + w.Sentence(40) + " <a href=\"/page" + std::to_string(i) + ".html\" title=\"Go " +
           std::to_string(i) + "\">" + w.Sentence(3) + "</a> " + w.Sentence(20) + "</p>\n  <ul>\n    <li>" +
           w.Sentence(6) + "</li>\n    <li><b>" + w.Sentence(2) + "</b> " + w.Sentence(5) + "</li>\n    <li>" +
           w.Sentence(7) + "</li>\n  </ul>\n  <img src=\"img" + std::to_string(i) + ".png\" alt=\"" + w.Sentence(2) +
           "\"> <span class=\"note\">" + w.Sentence(10) + "</span>\n";
      if (i % 10 == 0)
        s += "  <form action=\"/find\"><label for=\"q" + std::to_string(i) + "\">Find</label> <input id=\"q" +
             std::to_string(i) + "\" name=\"q\"> <select name=\"s\"><option>One</option><option selected>Two"
             "</option></select> <input type=\"submit\" value=\"Go\"></form>\n";
      if (tablesAndPre && i % 7 == 3)
        s += "  <table><tr><th>Name</th><th>Value</th></tr><tr><td>" + w.Sentence(2) + "</td><td>" +
             std::to_string(w.Number()) + "</td></tr><tr><td>" + w.Sentence(3) + "</td><td>" +
             std::to_string(w.Number()) + "</td></tr></table>\n";
      if (tablesAndPre && i % 7 == 5)
        s += "  <pre>" + w.Sentence(6) + "\n" + w.Sentence(5) + "\n  " + w.Sentence(4) + "\n" + w.Sentence(3) +
             "</pre>\n";
      s += "</div>\n";
    }
    s += "</body></html>\n";
    return s;
  }
}

inline const std::string& OrdinaryPage() {
  static const std::string page = GeneratePage(false);
  return page;
}

// The ordinary page with tables and preformatted text among its sections.
inline const std::string& DocumentPage() {
  static const std::string page = GeneratePage(true);
  return page;
}


// A table of 10 000 rows of four cells.
inline const std::string& TablePage() {
  static const std::string page = [] {
    Words w;
    std::string s =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Table</title></head><body>\n"
        "<table border=\"1\" summary=\"Results\"><caption>Results</caption>\n<thead><tr><th>No</th><th>Name</th>"
        "<th>Value</th><th>Link</th></tr></thead>\n<tbody>\n";
    for (int i = 0; i < 10000; ++i)
      s += "<tr><td>" + std::to_string(i) + "</td><td>Item number " + std::to_string(i) + "</td><td class=\"v\">" +
           std::to_string(w.Number()) + "</td><td><a href=\"item" + std::to_string(i) + ".html\">details</a></td></tr>\n";
    s += "</tbody></table></body></html>\n";
    return s;
  }();
  return page;
}

// The hostile pages a user may meet: 2 MB of bytes that are no UTF-8, one paragraph of 2 MB, a table of 900 000
// cells and 1.6 million entities, each between two headings.
enum class HugePageKind { kBytes, kParagraph, kTable, kEntities };
inline std::string HugePage(HugePageKind kind) {
  std::string body;
  switch (kind) {
    case HugePageKind::kBytes: body = "<p>" + std::string(2u << 20, '\xff'); break;
    case HugePageKind::kParagraph:
      body = "<p>";
      while (body.size() < (2u << 20)) body += "words of one endless paragraph ";
      break;
    case HugePageKind::kTable:
      body = "<table>";
      for (int cell = 0; cell < 900000; ++cell) body += cell % 10 == 0 ? "<tr><td>x" : "<td>x";
      body += "</table>";
      break;
    case HugePageKind::kEntities:
      body = "<p>";
      for (int i = 0; i < 1600000; ++i) body += "&amp;";
      break;
  }
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Huge</title></head><body><h1>Opening</h1>" +
         body + "<h2>Closing</h2><p>Closing words</p></body></html>\n";
}

}  // namespace zelora::bench
