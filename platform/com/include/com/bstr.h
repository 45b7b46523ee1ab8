// BSTR: a length-prefixed UTF-16 string.
//
// Layout as on the platform: a 32-bit byte count just before the first character, then the characters and a
// 16-bit terminator (so a BSTR can be read as a null-terminated string when it holds no embedded null).
// A null BSTR and an empty one both have length 0. SysAllocStringByteLen keeps odd byte lengths
// (SysStringByteLen returns them exactly). Allocation failure, or a length beyond 2^31 bytes, gives null.
#pragma once

#include <string>
#include <string_view>

#include "com/base.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

extern "C" {
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len);
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);
}

namespace zelora::com {
// A new BSTR holding the text (null on allocation failure; an empty text gives an empty, non-null BSTR).
BSTR AllocBstr(std::u16string_view text);
BSTR AllocBstrUtf8(std::string_view utf8);
// The characters of a BSTR (empty for null).
inline std::u16string_view BstrView(BSTR b) { return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view(); }
std::string BstrToUtf8(BSTR b);
}  // namespace zelora::com

ZELORA_API_END
