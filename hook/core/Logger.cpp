#include "Logger.h"

#include "zelora/log.h"

CLogger& CLogger::The() {
  static CLogger logger;
  return logger;
}

bool CLogger::Log(int category, int level, const CWideString& text) {
  if (category < 0 || category >= kCategories || level < 0 || level > 31) return false;
  if (!(masks_[static_cast<std::size_t>(category)].load(std::memory_order_relaxed) & (1u << level))) return false;
  Output(text);
  return true;
}

void CLogger::SetMask(int category, std::uint32_t mask) {
  if (category >= 0 && category < kCategories) masks_[static_cast<std::size_t>(category)].store(mask);
}

void CLogger::Output(const CWideString& text) { zelora::log::Write(text.ToUtf8()); }
