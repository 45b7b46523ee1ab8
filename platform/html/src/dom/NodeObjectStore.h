// Where a document keeps its node objects: the objects themselves, laid one after another in blocks the store
// owns, and the object of each node, found by node id in arrays of 32-bit places in those blocks, one array for
// each run of node ids in which a node has an object (a walk over a long page ends most of the objects it makes,
// so only the runs of ids around the walk, and of the objects still held, have an array).
//
// A node object lives while anything holds it. When the last reference goes it is parked: it stays the
// node's object, and a walk that comes back to the node soon (a parent asked again, the next batch's start)
// takes it up again; the oldest parked object that is still unheld is ended when room is needed in the park,
// and its room goes to the next object of its size. An object that must outlive its holders (one a plain
// pointer names, or one whose count ran out) is pinned and stays until the document ends.
//
// A block starts with the document it belongs to, and each object records how far it lies into its block
// (Keep), so an object finds its document (OwnerOf) without holding a pointer to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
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
  // Keeps the object just made in the last room given as the object of node `id`.
  void Keep(NodeId id, NodeObject* object);
  // Parks an object nothing holds (see above); one parked already stays where it is in the park, and a pinned
  // one stays out of it.
  void Park(NodeObject* object);
  // The references past what a node object's own count holds, by node: the count after adding one, and
  // after taking one (0 when there were none).
  uint32_t AddExtraRef(NodeId id) { return 0xFFFF + ++extraRefs_[id]; }
  uint32_t ReleaseExtraRef(NodeId id);
  // Gives back the room of the object of `size` bytes the store is ending (only the object's delete calls it).
  void Free(void* room, size_t size);

  // The document of the store an object was made in, from the object's place in its block (in units).
  static Document* OwnerOf(const void* object, uint16_t unitsIntoBlock) {
    return *reinterpret_cast<Document* const*>(static_cast<const std::byte*>(object) - size_t{unitsIntoBlock} * kUnit);
  }

  static constexpr size_t kBlockBytes = 16 * 1024;
  static constexpr size_t kUnit = 8;  // node objects hold pointers and ids only
  static constexpr uint32_t kUnitsPerBlock = kBlockBytes / kUnit;
  // How many unheld objects wait in the park before the oldest is ended.
  static constexpr size_t kParked = 256;

 private:
  // A free room: the next free room of its size and its own place.
  struct FreeRoom {
    FreeRoom* next;
    uint32_t place;
  };

  NodeObject* At(uint32_t unit) const;
  void End(NodeObject* object);

  Document* owner_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  size_t used_ = kBlockBytes;  // bytes taken of the last block
  uint32_t room_ = 0;          // the place (in units from the first block's) of the last room given
  uint32_t ending_ = 0;        // the place of the object being ended
  std::vector<FreeRoom*> free_;  // by size in units: the rooms given back
  // The places of a run of kChunkNodes node ids: 0 when the node has no object, else 1 + the object's unit
  // counted from the first block's; and how many of them are not 0 (the chunk goes when none is).
  static constexpr unsigned kChunkShift = 10;
  static constexpr uint32_t kChunkNodes = 1u << kChunkShift;
  struct Chunk {
    uint32_t places[kChunkNodes];
    uint32_t used;
  };
  std::vector<std::unique_ptr<Chunk>> chunks_;  // by node id >> kChunkShift
  std::array<NodeObject*, kParked> park_{};  // a ring; null where nothing was parked yet
  size_t parkNext_ = 0;                      // the oldest entry, which the next object parked takes
  std::unordered_map<NodeId, uint32_t> extraRefs_;
};

}  // namespace zelora::html
