#include "NodeObjectStore.h"

#include <algorithm>
#include <new>

#include "NodeObject.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZELORA_ROOM_FREED(room, size) ASAN_POISON_MEMORY_REGION(room, size)
#define ZELORA_ROOM_TAKEN(room, size) ASAN_UNPOISON_MEMORY_REGION(room, size)
#else
#define ZELORA_ROOM_FREED(room, size) ((void)(room), (void)(size))
#define ZELORA_ROOM_TAKEN(room, size) ((void)(room), (void)(size))
#endif

namespace zelora::html {

NodeObjectStore::~NodeObjectStore() {
  // In the order of the nodes; ending one object may end another (and let its chunk go), so each place is read
  // when its turn comes.
  for (size_t c = 0; c < chunks_.size(); ++c)
    for (uint32_t i = 0; i < kChunkNodes && chunks_[c]; ++i)
      if (const uint32_t place = chunks_[c]->places[i]) At(place - 1)->~NodeObject();
}

NodeObject* NodeObjectStore::At(uint32_t unit) const {
  return reinterpret_cast<NodeObject*>(blocks_[unit / kUnitsPerBlock].get() + (unit % kUnitsPerBlock) * kUnit);
}

NodeObject* NodeObjectStore::Find(NodeId id) const {
  const size_t c = id >> kChunkShift;
  if (c >= chunks_.size() || !chunks_[c]) return nullptr;
  const uint32_t place = chunks_[c]->places[id & (kChunkNodes - 1)];
  return place ? At(place - 1) : nullptr;
}

void* NodeObjectStore::Allocate(size_t size) {
  static_assert(alignof(NodeObject) <= kUnit, "node objects are laid at 8-byte places");
  static_assert(sizeof(FreeRoom) <= sizeof(NodeObject), "a free room fits in the smallest object");
  const size_t units = (size + kUnit - 1) / kUnit;
  size = units * kUnit;
  if (size + kUnit > kBlockBytes) return nullptr;
  if (units < free_.size() && free_[units]) {
    FreeRoom* room = free_[units];
    ZELORA_ROOM_TAKEN(room, size);
    free_[units] = room->next;
    room_ = room->place;
    return room;
  }
  if (used_ + size > kBlockBytes) {
    // Places are 32-bit: the blocks stop where their units could no longer be counted.
    if (blocks_.size() >= UINT32_MAX / kUnitsPerBlock) return nullptr;
    std::unique_ptr<std::byte[]> block(new (std::nothrow) std::byte[kBlockBytes]);
    if (!block) return nullptr;
    *reinterpret_cast<Document**>(block.get()) = owner_;
    blocks_.push_back(std::move(block));
    used_ = kUnit;  // past the owner
  }
  void* room = blocks_.back().get() + used_;
  room_ = static_cast<uint32_t>((blocks_.size() - 1) * kUnitsPerBlock + used_ / kUnit);
  used_ += size;
  return room;
}

void NodeObjectStore::Keep(NodeId id, NodeObject* object) {
  const size_t c = id >> kChunkShift;
  if (c >= chunks_.size()) chunks_.resize(c + 1);
  if (!chunks_[c]) chunks_[c] = std::make_unique<Chunk>();  // all places 0
  Chunk& chunk = *chunks_[c];
  uint32_t& place = chunk.places[id & (kChunkNodes - 1)];
  if (place == 0) ++chunk.used;
  object->unitsIntoBlock_ = static_cast<uint16_t>(room_ % kUnitsPerBlock);
  place = room_ + 1;
}

void NodeObjectStore::Park(NodeObject* object) {
  if (object->parked_ || object->pinned_) return;
  object->parked_ = 1;
  NodeObject* oldest = park_[parkNext_];
  park_[parkNext_] = object;
  parkNext_ = (parkNext_ + 1) % kParked;
  if (!oldest) return;
  oldest->parked_ = 0;
  // One held again (or pinned since) leaves the park here, and comes back when let go.
  if (!oldest->Held() && !oldest->pinned_) End(oldest);
}

uint32_t NodeObjectStore::ReleaseExtraRef(NodeId id) {
  auto it = extraRefs_.find(id);
  if (it == extraRefs_.end()) return 0;
  const uint32_t left = --it->second;
  if (left == 0) extraRefs_.erase(it);
  return 0xFFFF + left;
}

void NodeObjectStore::End(NodeObject* object) {
  const NodeId id = object->id();
  std::unique_ptr<Chunk>& chunk = chunks_[id >> kChunkShift];
  uint32_t& place = chunk->places[id & (kChunkNodes - 1)];
  ending_ = place - 1;
  place = 0;
  if (--chunk->used == 0) chunk.reset();
  delete object;  // gives its room back (Free)
}

void NodeObjectStore::Free(void* room, size_t size) {
  const size_t units = (size + kUnit - 1) / kUnit;
  if (free_.size() <= units) free_.resize(units + 1, nullptr);
  auto* r = static_cast<FreeRoom*>(room);
  r->next = free_[units];
  r->place = ending_;
  free_[units] = r;
  ZELORA_ROOM_FREED(room, units * kUnit);
}

}  // namespace zelora::html
