// The user name and password an address may carry before its host ("http://ann:secret@host/"): what is kept
// and what is shown or said of such an address. The page itself still loads with what the user typed; only
// the copies kept in files and the copies shown or spoken lose the credentials.
#pragma once

#include <string>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::reader {

// The address without the password before its host ("http://ann@host/"): the form kept in files, which still
// names the account. An address without a host of its own ("javascript:...", a path) is returned unchanged.
std::string AddressWithoutPassword(const std::string& address);
// The address without the user name and password before its host ("http://host/"): the form shown and spoken,
// so that the host heard is the one the address goes to and no password is said aloud.
std::string AddressWithoutUserInfo(const std::string& address);

}  // namespace zelora::reader

ZELORA_API_END
