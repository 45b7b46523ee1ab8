// The main frame's address box, navigation and edit commands: the PDF address rule, the selection spoken in
// part, and the commands on a frame with its panes and a local page.
#include <gtest/gtest.h>

#include <string>

#include "browser/shell/MainFrame.h"

namespace {

// Enter with PDF conversion on: which typed texts are converted, and from which address.
TEST(NavigationTest, PdfConversionAddress) {
  const struct {
    const char* typed;
    const char* converted;  // "" when the text is navigated to as typed
  } kCases[] = {
      {"example.com/docs/paper.pdf ", "http://example.com/docs/paper.pdf"},  // blank dropped, scheme added
      {"example.com/PAPER.PDF", "http://example.com/PAPER.PDF"},
      {"HTTPS://example.com/a.Pdf", "HTTPS://example.com/a.Pdf"},  // a scheme of its own is kept
      {"http://example.com/a.pdf  ", "http://example.com/a.pdf"},
      {"ftp://example.com/a.pdf", "ftp://example.com/a.pdf"},
      {"file:///home/user/a.pdf", "file:///home/user/a.pdf"},
      {"httpbin.org/a.pdf", "http://httpbin.org/a.pdf"},  // a host that merely begins with "http"
      {"~/papers/a.pdf", "~/papers/a.pdf"},                // a file's path gets no scheme
      {"C:\\papers\\a.pdf", "C:\\papers\\a.pdf"},
      {"./a.pdf", "./a.pdf"},
      {"example.com/a.pdf.html", ""},
      {"example.com/a.pdf\t", ""},  // only blanks are trailing
      {"pdf", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(std::string(CMainFrame::PdfConversionAddress(CString(c.typed)).GetString()), c.converted) << c.typed;
  }
}

// The selection spoken in part: its length, head and tail.
TEST(NavigationTest, SplitSelection) {
  const struct {
    const char* text;
    int unit;
    const char* delimiters;
    int count;
    const char* head;
    const char* tail;
  } kCases[] = {
      // The head ends before the last delimiter among the first characters; the tail starts at the first word
      // start among the last ones.
      {"one two three four five six", 9, " ", 27, "one two", "five six"},
      {"one two three four five six", 8, " ", 27, "one two", "six"},
      // Without any delimiter: the first and the last `unit` characters.
      {"abcdefghijkl", 4, " ", 12, "abcd", "ijkl"},
      // A delimiter first in the head leaves it empty; delimiters at the end leave the tail whole.
      {" bcdefghijk.", 4, " .", 12, "", "ijk."},
      // Every delimiter of the set counts; the word start is the first one.
      {"a,b;cdefgh;i,j", 5, ",;", 14, "a,b", "i,j"},
  };
  for (const auto& c : kCases) {
    std::string head, tail;
    EXPECT_EQ(CMainFrame::SplitSelection(c.text, c.unit, c.delimiters, &head, &tail), c.count) << c.text;
    EXPECT_EQ(head, c.head) << c.text << " / " << c.unit;
    EXPECT_EQ(tail, c.tail) << c.text << " / " << c.unit;
  }
}

}  // namespace
