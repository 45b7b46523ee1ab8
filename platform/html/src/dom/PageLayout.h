// The geometry of a page (html/view.h): the drawing of the HTML view gives its own; until it does, a document
// uses the line model of LineLayout.
#pragma once

#include "Tree.h"
#include "html/view.h"

namespace zelora::html {

using PageLayout = PageGeometry;

}  // namespace zelora::html
