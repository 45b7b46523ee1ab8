// BSTR allocation: a 32-bit byte count, the characters, then a 16-bit terminator. The block is allocated with
// malloc, so leaked strings show up in the leak checker like any other allocation.
#include <cstdlib>
#include <cstring>

#include "com/bstr.h"
#include "win/text.h"

namespace {

constexpr size_t kHeader = sizeof(uint32_t);
constexpr size_t kMaxBytes = 0x7FFFFFF0u;

char* BlockOf(BSTR b) { return reinterpret_cast<char*>(b) - kHeader; }

// A new BSTR of `bytes` bytes, copied from `src` when given, else zeroed; always terminated.
BSTR AllocBytes(const void* src, size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  // Room for the header, the bytes, and a two-byte terminator after them (plus one when the count is odd,
  // so the terminator character is whole).
  char* block = static_cast<char*>(std::malloc(kHeader + bytes + 3));
  if (!block) return nullptr;
  uint32_t count = static_cast<uint32_t>(bytes);
  std::memcpy(block, &count, kHeader);
  if (src)
    std::memcpy(block + kHeader, src, bytes);
  else
    std::memset(block + kHeader, 0, bytes);
  std::memset(block + kHeader + bytes, 0, 3);
  return reinterpret_cast<BSTR>(block + kHeader);
}

}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  size_t n = std::char_traits<char16_t>::length(psz);
  return AllocBytes(psz, n * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  return AllocBytes(strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) { return AllocBytes(psz, len); }

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (!pbstr) return FALSE;
  // The source may lie inside the old string: copy before freeing.
  BSTR fresh = SysAllocStringLen(psz, len);
  if (!fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  if (!psz) {
    SysFreeString(*pbstr);
    *pbstr = nullptr;
    return TRUE;
  }
  return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

void SysFreeString(BSTR b) {
  if (b) std::free(BlockOf(b));
}

UINT SysStringByteLen(BSTR b) {
  if (!b) return 0;
  uint32_t count;
  std::memcpy(&count, BlockOf(b), kHeader);
  return count;
}

UINT SysStringLen(BSTR b) { return SysStringByteLen(b) / sizeof(OLECHAR); }

}  // extern "C"

namespace zelora::com {

BSTR AllocBstr(std::u16string_view text) {
  return AllocBytes(text.data() ? text.data() : u"", text.size() * sizeof(OLECHAR));
}

BSTR AllocBstrUtf8(std::string_view utf8) { return AllocBstr(win::Utf8ToWide(utf8)); }

std::string BstrToUtf8(BSTR b) { return win::WideToUtf8(BstrView(b)); }

}  // namespace zelora::com
