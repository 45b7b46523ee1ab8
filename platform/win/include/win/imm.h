// The input method manager: input contexts of windows, composition strings with their attributes, cursor
// and delta positions, candidate lists, conversion and open status; and the keyboard layouts of threads.
//
// Where Linux differs, this layer decides:
// - There is no system input method. Each window of this process has one input context, kept in the process
//   (ImmGetContext of another process's window gives null). What an input method would do is scripted with
//   the Imm* setters below and the layer's own ImeCompose/ImeCommit: they change the context and post the
//   window the WM_IME_* messages a real input method delivers, in the same order.
// - ActivateKeyboardLayout sets the calling thread's layout (GetKeyboardLayout of a thread that never set one
//   is US English, 0x04090409); the input method is considered present for Chinese, Japanese and Korean
//   layouts.
// - Composition strings are UTF-16 in the context; the A forms convert with the process code page, and the
//   byte positions they give follow that conversion.
#pragma once

#include <string>
#include <vector>

#include "win/keys.h"
#include "win/types.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

ZELORA_DECLARE_HANDLE(HIMC);

// The WM_IME_* message numbers are in win/user.h.

#define GCS_COMPREADSTR 0x0001
#define GCS_COMPREADATTR 0x0002
#define GCS_COMPREADCLAUSE 0x0004
#define GCS_COMPSTR 0x0008
#define GCS_COMPATTR 0x0010
#define GCS_COMPCLAUSE 0x0020
#define GCS_CURSORPOS 0x0080
#define GCS_DELTASTART 0x0100
#define GCS_RESULTREADSTR 0x0200
#define GCS_RESULTREADCLAUSE 0x0400
#define GCS_RESULTSTR 0x0800
#define GCS_RESULTCLAUSE 0x1000

#define ATTR_INPUT 0x00
#define ATTR_TARGET_CONVERTED 0x01
#define ATTR_CONVERTED 0x02
#define ATTR_TARGET_NOTCONVERTED 0x03
#define ATTR_INPUT_ERROR 0x04
#define ATTR_FIXEDCONVERTED 0x05

#define IMN_CLOSESTATUSWINDOW 0x0001
#define IMN_OPENSTATUSWINDOW 0x0002
#define IMN_CHANGECANDIDATE 0x0003
#define IMN_CLOSECANDIDATE 0x0004
#define IMN_OPENCANDIDATE 0x0005
#define IMN_SETCONVERSIONMODE 0x0006
#define IMN_SETSENTENCEMODE 0x0007
#define IMN_SETOPENSTATUS 0x0008

#define IME_CMODE_ALPHANUMERIC 0x0000
#define IME_CMODE_NATIVE 0x0001
#define IME_CMODE_CHINESE IME_CMODE_NATIVE
#define IME_CMODE_HANGUL IME_CMODE_NATIVE
#define IME_CMODE_KATAKANA 0x0002
#define IME_CMODE_FULLSHAPE 0x0008
#define IME_CMODE_ROMAN 0x0010
#define IME_SMODE_NONE 0x0000

#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

#define KLF_ACTIVATE 0x00000001
#define HKL_PREV 0
#define HKL_NEXT 1

typedef struct tagCANDIDATELIST {
  DWORD dwSize;
  DWORD dwStyle;
  DWORD dwCount;
  DWORD dwSelection;
  DWORD dwPageStart;
  DWORD dwPageSize;
  DWORD dwOffset[1];
} CANDIDATELIST, *PCANDIDATELIST, *LPCANDIDATELIST;
#define IME_CAND_READ 0x0001

HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);
LONG ImmGetCompositionStringW(HIMC himc, DWORD index, LPVOID buffer, DWORD bytes);
LONG ImmGetCompositionStringA(HIMC himc, DWORD index, LPVOID buffer, DWORD bytes);
inline LONG ImmGetCompositionString(HIMC himc, DWORD index, LPVOID buffer, DWORD bytes) {
  return ImmGetCompositionStringA(himc, index, buffer, bytes);
}
DWORD ImmGetCandidateListW(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bytes);
DWORD ImmGetCandidateListA(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bytes);
inline DWORD ImmGetCandidateList(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bytes) {
  return ImmGetCandidateListA(himc, index, list, bytes);
}
BOOL ImmGetConversionStatus(HIMC himc, LPDWORD conversion, LPDWORD sentence);
BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD sentence);
BOOL ImmGetOpenStatus(HIMC himc);
BOOL ImmSetOpenStatus(HIMC himc, BOOL open);
HKL ActivateKeyboardLayout(HKL layout, UINT flags);

namespace zelora::win {

// The scripted input method. ImeCompose sets the composition (one attribute per character, ATTR_*), its
// cursor and delta start, and posts WM_IME_STARTCOMPOSITION (first time) and WM_IME_COMPOSITION with
// GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS | GCS_DELTASTART. ImeCommit makes `result` the result string,
// clears the composition and posts WM_IME_COMPOSITION with GCS_RESULTSTR, then WM_IME_ENDCOMPOSITION.
// ImeSetCandidates sets the first candidate list and posts WM_IME_NOTIFY IMN_CHANGECANDIDATE; the
// ImmSetConversionStatus and ImmSetOpenStatus notices (IMN_SETCONVERSIONMODE, IMN_SETOPENSTATUS) are posted too.
// Decision: all of these go through the window's queue, as the platform's input method delivers them (a
// get-message hook sees them, a call-window-procedure hook does not); the context is read as it is when a
// message is handled, so a caller pumps its messages before changing the context again. False when the window
// is not one of this process's.
bool ImeCompose(HWND hwnd, const std::u16string& text, const std::vector<BYTE>& attributes, LONG cursor,
                LONG deltaStart);
bool ImeCommit(HWND hwnd, const std::u16string& result);
bool ImeSetCandidates(HWND hwnd, const std::vector<std::u16string>& candidates, DWORD selection);

}  // namespace zelora::win

ZELORA_API_END
