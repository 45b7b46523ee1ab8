// GlobalAlloc and LocalAlloc (the same heap here): blocks are recorded by handle so that every call can check
// what it is given.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win/memory.h"

namespace {

struct Block {
  void* data;
  size_t size;      // what the caller asked for
  size_t capacity;  // what was allocated
  bool moveable;
  UINT locks;
};

struct Heap {
  static Heap& The();

  std::mutex mutex;
  std::unordered_map<uintptr_t, Block*> byHandle;
  std::unordered_map<uintptr_t, uintptr_t> handleOfData;  // moveable blocks only
};

Heap& Heap::The() {
  static Heap* heap = new Heap;  // never destroyed: memory may be freed from static destructors
  return *heap;
}

uintptr_t BlockKey(const void* p) { return reinterpret_cast<uintptr_t>(p); }

Block* Find(Heap& heap, HGLOBAL memory) {
  auto it = heap.byHandle.find(BlockKey(memory));
  if (it == heap.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

void* Allocate(size_t bytes, bool zero) {
  const size_t n = std::max<size_t>(bytes, 1);
  return zero ? calloc(n, 1) : malloc(n);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  void* data = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* block = new Block{data, bytes, std::max<size_t>(bytes, 1), (flags & GMEM_MOVEABLE) != 0, 0};
  // A fixed block is known by its address, a moveable one by the address of its record.
  HGLOBAL handle = block->moveable ? static_cast<HGLOBAL>(block) : data;
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  heap.byHandle[BlockKey(handle)] = block;
  if (block->moveable) heap.handleOfData[BlockKey(data)] = BlockKey(handle);
  return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, memory);
  if (!block) return nullptr;
  if (flags & GMEM_MODIFY) return memory;  // only attributes would change; none are kept
  const size_t old = block->size;
  if (bytes <= block->capacity) {
    block->size = bytes;
  } else {
    // Growing needs a new place: allowed for an unlocked moveable block, or when the caller allows moving.
    const bool mayMove = (block->moveable && block->locks == 0) || (flags & GMEM_MOVEABLE);
    if (!mayMove) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    void* data = realloc(block->data, bytes);
    if (!data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (block->moveable) {
      heap.handleOfData.erase(BlockKey(block->data));
      heap.handleOfData[BlockKey(data)] = BlockKey(memory);
    } else {
      heap.byHandle.erase(BlockKey(memory));
      heap.byHandle[BlockKey(data)] = block;
      memory = data;
    }
    block->data = data;
    block->size = block->capacity = bytes;
  }
  if ((flags & GMEM_ZEROINIT) && bytes > old) memset(static_cast<char*>(block->data) + old, 0, bytes - old);
  return memory;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, memory);
  if (!block) return memory;
  heap.byHandle.erase(BlockKey(memory));
  if (block->moveable) heap.handleOfData.erase(BlockKey(block->data));
  free(block->data);
  delete block;
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL memory) {
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, memory);
  if (!block) return nullptr;
  if (block->moveable && block->locks < GMEM_LOCKCOUNT) ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, memory);
  if (!block) return FALSE;
  if (!block->moveable || block->locks == 0) {
    SetLastError(block->moveable ? ERROR_NOT_LOCKED : ERROR_SUCCESS);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, memory);
  return block ? block->size : 0;
}

UINT GlobalFlags(HGLOBAL memory) {
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  Block* block = Find(heap, memory);
  return block ? block->locks : GMEM_INVALID_HANDLE;
}

HGLOBAL GlobalHandle(LPCVOID memory) {
  Heap& heap = Heap::The();
  std::lock_guard<std::mutex> lock(heap.mutex);
  if (auto it = heap.handleOfData.find(BlockKey(memory)); it != heap.handleOfData.end()) {
    return reinterpret_cast<HGLOBAL>(it->second);
  }
  auto it = heap.byHandle.find(BlockKey(memory));
  if (it != heap.byHandle.end() && !it->second->moveable) return const_cast<void*>(memory);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) { return GlobalReAlloc(memory, bytes, flags); }
HLOCAL LocalFree(HLOCAL memory) { return GlobalFree(memory); }
LPVOID LocalLock(HLOCAL memory) { return GlobalLock(memory); }
BOOL LocalUnlock(HLOCAL memory) { return GlobalUnlock(memory); }
SIZE_T LocalSize(HLOCAL memory) { return GlobalSize(memory); }
UINT LocalFlags(HLOCAL memory) { return GlobalFlags(memory); }
HLOCAL LocalHandle(LPCVOID memory) { return GlobalHandle(memory); }
