// The program's side of the hook library's exchange buffer: texts copied in and out of it whole, and the
// requests its dialogs answer with, posted to a hooked application's window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "HookCommand.h"  // the request codes the program's dialogs answer with
#include "win/types.h"

// The bytes of the character at text[pos]: in UTF-8 those of the sequence that starts there; else 2 for a lead
// byte of the code page followed by a byte that can trail it (0x40 and above), else 1 (0 at the end).
// codePage 0: the process code page.
std::size_t MbcsCharLength(std::string_view text, std::size_t pos, UINT codePage = 0);

// Copies the text, double-byte characters whole, into a buffer of `size` bytes with its terminating zero; an
// empty text empties the buffer. Only whole characters that fit before the zero are copied; false when the
// text did not fit whole (the buffer then holds as much as fitted).
bool CopyMbcsText(std::string_view text, char* destination, std::size_t size, UINT codePage = 0);

// What the other programs write (the exchange buffer, the reading tables, the message templates) is in their
// ANSI code page, codePage (0: SystemAnsiCodePage()); the program's own is UTF-8. These convert between the
// two; the text is left as it is when they are the same.
std::string FromPeerCodePage(std::string_view text, UINT codePage = 0);
std::string ToPeerCodePage(std::string_view text, UINT codePage = 0);

// The exchange buffer's text (empty without a shared record) in the process code page. The buffer holds it in
// the other programs' code page (codePage, 0: theirs), at most its size less the terminating zero, never
// ending in half a character.
std::string ReadExchangeText(UINT codePage = 0);
// Writes the text (in the process code page) into the exchange buffer in the other programs' code page, under
// the hook library's mutex; false when it does not fit whole or the buffer cannot be had.
bool WriteExchangeText(std::string_view text, UINT codePage = 0);

// Posts "nWmRequest" (wParam 0x30000, lParam = code << 16 | data) to the window, only when it is a live window
// of a process that holds a hook slot. False when nothing was posted.
bool PostTovRequest(HWND window, int code, int data);
