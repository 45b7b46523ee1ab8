// A readable dump of an accessibility tree: one line per object, depth first, "depth role name state" and
// " =value" when the object has one. A role given as the string "Page" is 81, "Signature" 82, any other
// string -1. Protected objects never show a value.
#pragma once

#include <string>
#include <vector>

#include "msaa/accessible.h"

namespace zelora::desktop {

std::vector<std::string> DumpTree(IAccessible* root, int maxDepth = 35);
// Prints the tree of a window's object (OBJID_WINDOW), read in this process, a line each.
void PrintWindowTree(HWND hwnd);

}  // namespace zelora::desktop
