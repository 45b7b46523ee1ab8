#include "NodeObjectStore.h"

#include <algorithm>
#include <new>

#include "NodeObject.h"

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
  size = (size + kUnit - 1) / kUnit * kUnit;
  if (size + kUnit > kBlockBytes) return nullptr;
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
  used_ += size;
  return room;
}

void NodeObjectStore::Keep(NodeId id, NodeObject* object, size_t nodes) {
  if (places_.size() <= id) places_.resize(std::max<size_t>(nodes + nodes / 8 + 16, size_t{id} + 1), 0);
  const size_t unit = static_cast<size_t>(reinterpret_cast<std::byte*>(object) - blocks_.back().get()) / kUnit;
  object->unitsIntoBlock_ = static_cast<uint16_t>(unit);
  places_[id] = static_cast<uint32_t>((blocks_.size() - 1) * kUnitsPerBlock + unit + 1);
}

}  // namespace zelora::html
