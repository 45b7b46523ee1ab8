// The built-in keyboard layout and thread key states.
#pragma once

#include "UserCommon.h"
#include "win/keys.h"

namespace zelora::win::user {

// The characters a key gives with a key state (the built-in layout); returns their count (at most size).
int KeyToChars(UINT vk, const BYTE* state, char16_t* out, int size);
// Updates a thread key state for a key going down or up.
void UpdateKeyState(BYTE* keys, BYTE vk, bool up);

}  // namespace zelora::win::user
