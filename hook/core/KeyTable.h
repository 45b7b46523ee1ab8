// The hot-key table: key codes (virtual key OR kAltBit / kCtrlBit / kShiftBit) and the command each runs.
// Several keys may share a command. Look-ups scan it from the front.
#pragma once

#include <array>

#include "HookCommand.h"
#include "win/types.h"

constexpr DWORD kAltBit = 0x40000000;
constexpr DWORD kCtrlBit = 0x20000000;
constexpr DWORD kShiftBit = 0x10000000;

struct KeyBinding {
  DWORD code;
  HookCommand command;
};

extern const std::array<KeyBinding, 73> kKeyTable;

// The command of the first entry with this key code; kNone when there is none.
HookCommand FindKeyCommand(DWORD code);
