#include <cerrno>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/mman.h>

#include "GuardedMapping.h"
#include "SharedSegment.h"
#include "win/memory.h"

namespace zelora::win::detail {
namespace {

constexpr uint64_t kAllocationGranularity = 64 * 1024;
constexpr DWORD kRightsMask = FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY;

class FileMappingObject : public KernelObject {
 public:
  FileMappingObject(std::shared_ptr<SharedSegment> segment, DWORD rights)
      : segment_(std::move(segment)), rights_(rights) {}
  const char* Kind() const override { return "file mapping"; }
  const std::shared_ptr<SharedSegment>& Segment() const { return segment_; }
  DWORD Rights() const { return rights_; }

 private:
  std::shared_ptr<SharedSegment> segment_;
  DWORD rights_;  // FILE_MAP_READ / WRITE / COPY allowed through this handle
};

// Mapped views by base address; each keeps its mapping's memory alive.
struct View {
  size_t length;
  std::shared_ptr<SharedSegment> segment;
};

struct Views {
  static Views& The();

  std::mutex mutex;
  std::map<uintptr_t, View> byBase;
};

Views& Views::The() {
  static Views* views = new Views;  // never destroyed: views may be unmapped from static destructors
  return *views;
}

DWORD RightsOfProtection(DWORD protect) {
  switch (protect & 0xFF) {
    case PAGE_READWRITE: return FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY;
    case PAGE_READONLY:
    case PAGE_WRITECOPY: return FILE_MAP_READ | FILE_MAP_COPY;
    default: return 0;
  }
}

DWORD RightsOfAccess(DWORD access) {
  if ((access & FILE_MAP_ALL_ACCESS) == FILE_MAP_ALL_ACCESS) return kRightsMask;
  DWORD rights = access & kRightsMask;
  if (rights & FILE_MAP_WRITE) rights |= FILE_MAP_READ;
  return rights;
}

HANDLE MappingCreate(HANDLE file, DWORD protect, DWORD sizeHigh, DWORD sizeLow, const std::string* name) {
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const DWORD rights = RightsOfProtection(protect);
  const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  if (rights == 0 || size == 0 || (protect & SEC_IMAGE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto r = name ? SharedSegment::Open("map", *name, true, size, false) : SharedSegment::Private(size);
  if (!r.segment) {
    SetLastError(r.error);
    return nullptr;
  }
  HANDLE h = InsertHandle(std::make_shared<FileMappingObject>(std::move(r.segment), rights));
  SetLastError(r.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE MappingOpen(DWORD access, const std::string& name) {
  auto r = SharedSegment::Open("map", name, false, 0, false);
  if (!r.segment) {
    SetLastError(r.error);
    return nullptr;
  }
  return InsertHandle(std::make_shared<FileMappingObject>(std::move(r.segment), RightsOfAccess(access)));
}

LPVOID MappingFail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace
}  // namespace zelora::win::detail

using namespace zelora::win::detail;

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
  if (!name || !*name) return MappingCreate(file, protect, maximumSizeHigh, maximumSizeLow, nullptr);
  std::string n = ObjectName(name);
  return MappingCreate(file, protect, maximumSizeHigh, maximumSizeLow, &n);
}

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name) {
  if (!name || !*name) return MappingCreate(file, protect, maximumSizeHigh, maximumSizeLow, nullptr);
  std::string n = ObjectName(name);
  return MappingCreate(file, protect, maximumSizeHigh, maximumSizeLow, &n);
}

HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
  if (!name || !*name) return static_cast<HANDLE>(MappingFail(ERROR_INVALID_PARAMETER));
  return MappingOpen(access, ObjectName(name));
}

HANDLE OpenFileMappingW(DWORD access, BOOL, LPCWSTR name) {
  if (!name || !*name) return static_cast<HANDLE>(MappingFail(ERROR_INVALID_PARAMETER));
  return MappingOpen(access, ObjectName(name));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto m = zelora::win::LookupHandleAs<FileMappingObject>(mapping);
  if (!m) return nullptr;
  if (access & FILE_MAP_EXECUTE) return MappingFail(ERROR_ACCESS_DENIED);  // no mapping here allows execution
  const DWORD wanted = RightsOfAccess(access);
  if (wanted == 0) return MappingFail(ERROR_INVALID_PARAMETER);
  if ((wanted & ~m->Rights()) != 0) return MappingFail(ERROR_ACCESS_DENIED);

  const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  const uint64_t size = m->Segment()->Size();
  if (offset % kAllocationGranularity != 0) return MappingFail(ERROR_MAPPED_ALIGNMENT);
  if (offset >= size || bytes > size - offset) return MappingFail(ERROR_ACCESS_DENIED);
  const size_t length = bytes ? bytes : static_cast<size_t>(size - offset);

  // FILE_MAP_COPY alone gives a private copy-on-write view, as on the platform.
  const bool copy = (wanted & (FILE_MAP_COPY | FILE_MAP_WRITE)) == FILE_MAP_COPY;
  const int prot = (wanted & (FILE_MAP_WRITE | FILE_MAP_COPY)) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* base = mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->Segment()->Fd(),
                    static_cast<off_t>(offset));
  if (base == MAP_FAILED) return MappingFail(zelora::win::detail::ErrorFromErrno(errno));
  GuardMapping(base, length, m->Segment()->Fd(), static_cast<off_t>(offset));
  Views& views = Views::The();
  std::lock_guard<std::mutex> lock(views.mutex);
  views.byBase[reinterpret_cast<uintptr_t>(base)] = View{length, m->Segment()};
  return base;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  std::shared_ptr<SharedSegment> segment;  // released outside the lock: it may be the last holder
  {
    Views& views = Views::The();
    std::lock_guard<std::mutex> lock(views.mutex);
    auto it = views.byBase.find(reinterpret_cast<uintptr_t>(base));
    if (it == views.byBase.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    UnguardMapping(const_cast<void*>(base));
    munmap(const_cast<void*>(base), it->second.length);
    segment = std::move(it->second.segment);
    views.byBase.erase(it);
  }
  return TRUE;
}

BOOL FlushViewOfFile(LPCVOID base, SIZE_T) {
  // The memory is shared directly; there is nothing to write back. Only the address is checked.
  Views& views = Views::The();
  std::lock_guard<std::mutex> lock(views.mutex);
  const auto address = reinterpret_cast<uintptr_t>(base);
  auto it = views.byBase.upper_bound(address);
  if (it == views.byBase.begin() || address >= std::prev(it)->first + std::prev(it)->second.length) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  return TRUE;
}
