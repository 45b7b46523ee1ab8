// Small registry helpers of the COM layer (all under the predefined keys, text in UTF-16).
#pragma once

#include <string>
#include <vector>

#include "com/hresult.h"
#include "win/registry.h"

namespace zelora::com::reg {

inline HRESULT FromError(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(error)); }

// Creates the key (and its parents); true on success.
LONG CreateKey(HKEY root, const std::u16string& path);
// Whether the key exists.
bool KeyExists(HKEY root, const std::u16string& path);
// The names of the sub-keys of a key (empty when it does not exist).
std::vector<std::u16string> SubKeys(HKEY root, const std::u16string& path);
// Deletes a key with everything below it; a missing key is no error.
LONG DeleteTree(HKEY root, const std::u16string& path);
// Deletes a key when it has neither sub-keys nor values.
void DeleteIfEmpty(HKEY root, const std::u16string& path);
// Deletes a named value of a key; missing key or value is no error.
LONG DeleteValue(HKEY root, const std::u16string& path, const std::u16string& name);

}  // namespace zelora::com::reg
