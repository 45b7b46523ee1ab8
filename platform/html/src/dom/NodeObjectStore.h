// Where a document keeps its node objects: the objects themselves, laid one after another in blocks the store
// owns (a node object lives as long as its document, so none is ever freed alone and each costs only its own
// bytes), and the object of each node, found by node id in an array of 32-bit places in those blocks.
//
// A block starts with the document it belongs to, and each object records how far it lies into its block
// (Keep), so an object finds its document (OwnerOf) without holding a pointer to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Tree.h"

namespace zelora::html {

class Document;
class NodeObject;

class NodeObjectStore {
 public:
  explicit NodeObjectStore(Document* owner) : owner_(owner) {}
  ~NodeObjectStore();  // ends every object kept
  NodeObjectStore(const NodeObjectStore&) = delete;
  NodeObjectStore& operator=(const NodeObjectStore&) = delete;

  // The object kept for a node, or null.
  NodeObject* Find(NodeId id) const;
  // Room for an object of `size` bytes, or null when memory is out. The object made there must be kept (Keep)
  // before the next call.
  void* Allocate(size_t size);
  // Keeps the object just made in the last room given as the object of node `id`; `nodes` is the count of the
  // document's nodes, which the node array grows to (with a little to spare) when it is short.
  void Keep(NodeId id, NodeObject* object, size_t nodes);

  // The document of the store an object was made in, from the object's place in its block (in units).
  static Document* OwnerOf(const void* object, uint16_t unitsIntoBlock) {
    return *reinterpret_cast<Document* const*>(static_cast<const std::byte*>(object) - size_t{unitsIntoBlock} * kUnit);
  }

 private:
  static constexpr size_t kBlockBytes = 16 * 1024;
  static constexpr size_t kUnit = 8;  // node objects hold pointers and ids only
  static constexpr uint32_t kUnitsPerBlock = kBlockBytes / kUnit;
  static_assert(kUnitsPerBlock <= UINT16_MAX, "an object's units into its block must fit 16 bits");

  NodeObject* At(uint32_t place) const;

  Document* owner_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  size_t used_ = kBlockBytes;  // bytes taken of the last block
  // By node id: 0 when the node has no object, else 1 + the object's unit counted from the first block's.
  std::vector<uint32_t> places_;
};

}  // namespace zelora::html
