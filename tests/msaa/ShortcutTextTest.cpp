// The keyboard shortcut a menu item is read with, from its toolkit's key bindings.
#include <gtest/gtest.h>

#include "ShortcutText.h"

namespace {

TEST(ShortcutText, TheShortcutOfTheBindingsAsItIsSaid) {
  const struct {
    const char* bindings;
    const char16_t* text;
  } kCases[] = {
      {"n;<Alt>f:n;<Primary>n", u"Ctrl+N"},
      {"w;<Alt>f:w;<Primary><Shift>n", u"Ctrl+Shift+N"},
      {"q;<Alt>f:q;<Control>q", u"Ctrl+Q"},
      {"r;<Alt>v:r;F5", u"F5"},
      {"d;<Alt>e:d;<Alt>Page_Down", u"Alt+Page Down"},
      {"m;<Alt>f:m;", u""},        // a submenu: letters only
      {"<Alt>f;<Alt>f;", u""},
      {"", u""},
      {"n;<Alt>f:n", u""},
      {"n;;<Bogus>n", u""},        // a modifier not known is not guessed at
      {"n;;<Primary", u""},
      {"n;;<Primary>", u""},
      {"n;;<Primary>\xc3\xa9", u""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(zelora::msaa::atspi::ShortcutText(c.bindings), c.text) << c.bindings;
  }
}

}  // namespace
