// The keyboard shortcut of a menu item as its reading says it, from the key bindings its toolkit gives: the
// shortcut that runs the item from anywhere in its window (GTK's "<Primary><Shift>n" read "Ctrl+Shift+N"), not
// the letters that reach it through its menus.
#pragma once

#include <string>

namespace zelora::msaa::atspi {

// `bindings` as AT-SPI gives them: the item's letter, its path of letters and its shortcut, apart by
// semicolons ("n;<Alt>f:n;<Primary>n"). Empty when there is no shortcut or it cannot be read.
std::u16string ShortcutText(const std::string& bindings);

}  // namespace zelora::msaa::atspi
