#include "DllInstance.h"

#include <algorithm>

#include "win/time.h"

CDllInstance& CDllInstance::The() {
  static CDllInstance instance;
  return instance;
}

CDllInstance::CDllInstance() : startTick_(GetTickCount()) {}

namespace {

// The position of the last path separator ('/' or '\'), or -1.
int LastSeparator(const CWideString& path) {
  return std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
}

}  // namespace

CWideString CDllInstance::TitleOf(const CWideString& path) {
  int sep = LastSeparator(path);
  CWideString name = sep > 0 ? path.Mid(sep + 1) : path;
  int dot = name.ReverseFind(u'.');
  if (dot > 0) name = name.Left(dot);
  name.MakeLower();
  return name;
}

CWideString CDllInstance::FolderOf(const CWideString& path) {
  int sep = LastSeparator(path);
  return sep > 0 ? path.Left(sep) : CWideString();
}

void CDllInstance::SetModulePath(const CWideString& path) {
  title_ = TitleOf(path);
  folder_ = FolderOf(path);
  browser_ = title_ == u"zel";
}

void CDllInstance::RecordKey(unsigned vk, HWND focus) {
  lastKey_.store(vk, std::memory_order_relaxed);
  lastKeyWindow_.store(focus, std::memory_order_relaxed);
  lastKeyTick_.store(GetTickCount(), std::memory_order_relaxed);
}

std::uint32_t CDllInstance::GetElapsedTicks() const {
  std::int64_t d = static_cast<std::int64_t>(GetTickCount()) - static_cast<std::int64_t>(startTick_);
  return static_cast<std::uint32_t>(d < 0 ? -d : d);
}
