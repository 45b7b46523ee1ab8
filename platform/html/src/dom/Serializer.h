// Markup and text of elements as the old DOM wrote them (see innerHTML/outerHTML/innerText in html/dom.h).
#pragma once

#include <string>

#include "Tree.h"

namespace zelora::html {

class Serializer {
 public:
  static std::u16string Outer(const Tree& tree, NodeId node);
  static std::u16string Inner(const Tree& tree, NodeId element);
  // The text of the node's descendants, with CR LF at line breaks and between blocks.
  static std::u16string InnerText(const Tree& tree, NodeId node);
  // The text of the node's text descendants, joined as they stand.
  static std::u16string TextContent(const Tree& tree, NodeId node);
};

}  // namespace zelora::html
