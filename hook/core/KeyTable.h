// The hot-key table: key codes (virtual key OR kAltBit / kCtrlBit / kShiftBit) and the command each runs.
// Command numbers are request codes; several keys may share one. Look-ups scan it from the front.
#pragma once

#include <array>

#include "win/types.h"

constexpr DWORD kAltBit = 0x40000000;
constexpr DWORD kCtrlBit = 0x20000000;
constexpr DWORD kShiftBit = 0x10000000;

struct KeyBinding {
  DWORD code;
  int command;
};

extern const std::array<KeyBinding, 73> kKeyTable;

// The command of the first entry with this key code; 0 when there is none.
int FindKeyCommand(DWORD code);
