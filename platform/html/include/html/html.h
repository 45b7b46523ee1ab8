// Everything of the page DOM: nodes, elements, style (html/dom.h), the per-tag interfaces
// (html/elements.h), documents and windows (html/document.h), and making a page (html/page.h).
#pragma once

#include "html/document.h"
#include "html/dom.h"
#include "html/elements.h"
#include "html/page.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

ZELORA_API_END
