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
  for (uint32_t place : places_)
    if (place) At(place)->~NodeObject();
}

NodeObject* NodeObjectStore::At(uint32_t place) const {
  const uint32_t unit = place - 1;
  return reinterpret_cast<NodeObject*>(blocks_[unit / kUnitsPerBlock].get() + (unit % kUnitsPerBlock) * kUnit);
}

NodeObject* NodeObjectStore::Find(NodeId id) const {
  return id < places_.size() && places_[id] ? At(places_[id]) : nullptr;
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

void NodeObjectStore::Keep(NodeId id, NodeObject* object, size_t nodes) {
  if (places_.size() <= id) places_.resize(std::max<size_t>(nodes + nodes / 8 + 16, size_t{id} + 1), 0);
  object->unitsIntoBlock_ = static_cast<uint16_t>(room_ % kUnitsPerBlock);
  places_[id] = room_ + 1;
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
  ending_ = places_[object->id()] - 1;
  places_[object->id()] = 0;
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
