// Values kept by node for the nodes that were given one, in pages of consecutive nodes made when one of their
// nodes first gets a value: where only a few elements of a long page are asked about, only their pages are made,
// not an entry for every node of the page.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Tree.h"

namespace zelora::html {

template <class T>
class PagedNodeArray {
 public:
  // The value of a node, null when it was never given one.
  T* Find(NodeId n) const {
    const size_t page = n / kPage;
    return page < pages_.size() && pages_[page] ? &pages_[page][n % kPage] : nullptr;
  }
  // The value of a node, made (value-initialised, with the rest of its page) when it has none.
  T& At(NodeId n) {
    const size_t page = n / kPage;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) pages_[page] = std::make_unique<T[]>(kPage);
    return pages_[page][n % kPage];
  }
  void Clear() { pages_.clear(); }

 private:
  static constexpr size_t kPage = 128;
  std::vector<std::unique_ptr<T[]>> pages_;
};

}  // namespace zelora::html
