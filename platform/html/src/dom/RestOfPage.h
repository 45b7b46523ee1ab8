// A page shown before it had come whole gets the rest of it: the whole page, parsed into a tree of its own, is
// laid over the tree shown. What the two have alike stays as it is (the reader's place in it with it); text
// that grew takes its whole text; what came after the part shown is copied in after it, and what the part had
// that the whole has not there (the markup cut at the end of the part, read otherwise) goes.
#pragma once

#include <vector>

#include "Tree.h"

namespace zelora::html {

// Lays `whole` over `shown`; the SCRIPT elements copied in are added to `scripts`, in order.
void AddRestOfPage(Tree& shown, const Tree& whole, std::vector<NodeId>* scripts);

}  // namespace zelora::html
