// Registration scripts: what a server writes into the registry when it registers itself, and removes when it
// unregisters, in a small line-based format of our own.
//
//   # comment
//   key   HKCR\ORVDAX.CoDaxPacket.1 = "CoDaxPacket Class"
//   key   HKCR\ORVDAX.CoDaxPacket.1\CLSID = "%CLSID%"
//   keep  HKCR\CLSID
//   fresh HKCR\CLSID\%CLSID% = "CoDaxPacket Class"
//   key   HKCR\CLSID\%CLSID%\InprocServer32 = "%MODULE%"
//   value HKCR\CLSID\%CLSID%\InprocServer32 [ThreadingModel] = "Apartment"
//   value HKCU\Software\Zelora [Count] = dword:5
//
// Statements (one per line; blank lines and lines beginning with '#' are ignored):
// - key <path> [= <value>]: registering creates the key (and its parents) and sets its default value when
//   one is given; unregistering removes the key with everything below it.
// - fresh <path> [= <value>]: like key, but registering first removes an existing key with everything below it.
// - keep <path> [= <value>]: registering creates the key when missing; unregistering never removes it, nor any
//   key above it ("never remove").
// - value <path> [<name>] = <value>: a named value; unregistering removes it when its key stays.
// Paths begin with a hive (HKCR, HKCU, HKLM, HKU or the full names) and use '\'; names may contain blanks.
// Values: "text" (REG_SZ; \" and \\ stand for " and \) or dword:<decimal or 0x-hex> (REG_DWORD).
// %NAME% is replaced by the substitution of that name (for a server: MODULE, its full path; CLSID, the class
// identifier of the entry; LIBID, the identifier of its type library), after the line is split up, so a
// substituted text never changes the structure of a line; %% stands for %.
//
// A malformed line or an unknown %NAME% fails the whole script (E_INVALIDARG, with a message naming the line)
// before anything is written. Registering stops at the first registry failure, leaving what was written
// before; unregistering goes on past failures, removes statements in reverse order, treats keys and values
// that are already gone as removed, and answers the first failure.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::com {

using Substitutions = std::map<std::string, std::string>;  // name (without '%') -> text, UTF-8

HRESULT RunRegistrationScript(std::string_view script, bool registering, const Substitutions& substitutions,
                              std::string* error = nullptr);

}  // namespace zelora::com

ZELORA_API_END
