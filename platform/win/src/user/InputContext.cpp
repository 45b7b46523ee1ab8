// Input contexts of this process's windows, the scripted input method, and the keyboard layouts of threads.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

#include "UserCommon.h"
#include "Window.h"
#include "win/imm.h"
#include "win/text.h"

namespace zelora::win::user {
namespace {

constexpr uintptr_t kUsEnglish = 0x04090409;

struct InputContext {
  std::u16string composition;
  std::vector<BYTE> attributes;
  LONG cursor = 0;
  LONG deltaStart = 0;
  std::u16string result;
  bool composing = false;
  std::vector<std::u16string> candidates;
  DWORD selection = 0;
  DWORD conversion = IME_CMODE_ALPHANUMERIC;
  DWORD sentence = IME_SMODE_NONE;
  bool open = false;
};

struct Contexts {
  std::mutex mutex;
  std::map<HWND, InputContext> byWindow;
  std::map<DWORD, HKL> layouts;  // by thread
  static Contexts& The() {
    static Contexts* c = new Contexts;
    return *c;
  }
};

HWND WindowOf(HIMC himc) { return reinterpret_cast<HWND>(himc); }

// Runs `fn` on the context of a window of this process; false when there is none.
template <class Fn>
bool WithContext(HIMC himc, Fn fn) {
  HWND hwnd = WindowOf(himc);
  if (!himc || !FindLocalWindow(hwnd)) return false;
  Contexts& c = Contexts::The();
  std::lock_guard<std::mutex> lock(c.mutex);
  fn(c.byWindow[hwnd]);
  return true;
}

// Copies `count` items of `size` bytes to the caller's buffer the platform's way: the byte count needed when
// the buffer size is 0, else what fits.
LONG CopyOut(const void* data, size_t bytes, LPVOID buffer, DWORD room) {
  if (room == 0 || !buffer) return static_cast<LONG>(bytes);
  const size_t n = std::min<size_t>(bytes, room);
  std::memcpy(buffer, data, n);
  return static_cast<LONG>(n);
}

LONG CompositionPart(const InputContext& ctx, DWORD index, LPVOID buffer, DWORD bytes, bool wide) {
  auto text = [&](const std::u16string& s) -> LONG {
    if (wide) return CopyOut(s.data(), s.size() * sizeof(char16_t), buffer, bytes);
    const std::string a = WideToAnsi(s);
    return CopyOut(a.data(), a.size(), buffer, bytes);
  };
  // A positions in the composition, in bytes of the A form.
  auto position = [&](LONG p) -> LONG {
    if (wide) return p;
    const size_t at = std::min<size_t>(static_cast<size_t>(std::max<LONG>(p, 0)), ctx.composition.size());
    return static_cast<LONG>(WideToAnsi(std::u16string_view(ctx.composition).substr(0, at)).size());
  };
  switch (index) {
    case GCS_COMPSTR: return text(ctx.composition);
    case GCS_RESULTSTR: return text(ctx.result);
    case GCS_COMPATTR: {
      if (wide) return CopyOut(ctx.attributes.data(), ctx.attributes.size(), buffer, bytes);
      std::vector<BYTE> perByte;  // one attribute per byte of the A form
      for (size_t i = 0; i < ctx.composition.size() && i < ctx.attributes.size(); ++i) {
        perByte.insert(perByte.end(), WideToAnsi(ctx.composition.substr(i, 1)).size(), ctx.attributes[i]);
      }
      return CopyOut(perByte.data(), perByte.size(), buffer, bytes);
    }
    case GCS_CURSORPOS: return position(ctx.cursor);
    case GCS_DELTASTART: return position(ctx.deltaStart);
    default: return IMM_ERROR_NODATA;
  }
}

DWORD CandidateList(const InputContext& ctx, DWORD index, LPCANDIDATELIST list, DWORD bytes, bool wide) {
  if (index != 0 || ctx.candidates.empty()) return 0;
  std::vector<std::string> encoded;
  for (auto& c : ctx.candidates) {
    if (wide) {
      std::u16string z = c + u'\0';
      encoded.emplace_back(reinterpret_cast<const char*>(z.data()), z.size() * sizeof(char16_t));
    } else {
      encoded.push_back(WideToAnsi(c) + '\0');
    }
  }
  const size_t head = offsetof(CANDIDATELIST, dwOffset) + sizeof(DWORD) * encoded.size();
  size_t total = head;
  for (auto& e : encoded) total += e.size();
  if (bytes == 0 || !list) return static_cast<DWORD>(total);
  if (bytes < total) return 0;
  auto* base = reinterpret_cast<BYTE*>(list);
  list->dwSize = static_cast<DWORD>(total);
  list->dwStyle = IME_CAND_READ;
  list->dwCount = static_cast<DWORD>(encoded.size());
  list->dwSelection = ctx.selection;
  list->dwPageStart = 0;
  list->dwPageSize = static_cast<DWORD>(encoded.size());
  size_t at = head;
  for (size_t i = 0; i < encoded.size(); ++i) {
    reinterpret_cast<DWORD*>(base + offsetof(CANDIDATELIST, dwOffset))[i] = static_cast<DWORD>(at);
    std::memcpy(base + at, encoded[i].data(), encoded[i].size());
    at += encoded[i].size();
  }
  return static_cast<DWORD>(total);
}

}  // namespace
}  // namespace zelora::win::user

using namespace zelora::win::user;

HIMC ImmGetContext(HWND hwnd) { return FindLocalWindow(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr; }
BOOL ImmReleaseContext(HWND, HIMC himc) { return himc != nullptr; }

LONG ImmGetCompositionStringW(HIMC himc, DWORD index, LPVOID buffer, DWORD bytes) {
  LONG n = IMM_ERROR_GENERAL;
  WithContext(himc, [&](InputContext& c) { n = CompositionPart(c, index, buffer, bytes, true); });
  return n;
}
LONG ImmGetCompositionStringA(HIMC himc, DWORD index, LPVOID buffer, DWORD bytes) {
  LONG n = IMM_ERROR_GENERAL;
  WithContext(himc, [&](InputContext& c) { n = CompositionPart(c, index, buffer, bytes, false); });
  return n;
}
DWORD ImmGetCandidateListW(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bytes) {
  DWORD n = 0;
  WithContext(himc, [&](InputContext& c) { n = CandidateList(c, index, list, bytes, true); });
  return n;
}
DWORD ImmGetCandidateListA(HIMC himc, DWORD index, LPCANDIDATELIST list, DWORD bytes) {
  DWORD n = 0;
  WithContext(himc, [&](InputContext& c) { n = CandidateList(c, index, list, bytes, false); });
  return n;
}

BOOL ImmGetConversionStatus(HIMC himc, LPDWORD conversion, LPDWORD sentence) {
  return WithContext(himc, [&](InputContext& c) {
    if (conversion) *conversion = c.conversion;
    if (sentence) *sentence = c.sentence;
  });
}

BOOL ImmSetConversionStatus(HIMC himc, DWORD conversion, DWORD sentence) {
  if (!WithContext(himc, [&](InputContext& c) {
        c.conversion = conversion;
        c.sentence = sentence;
      })) {
    return FALSE;
  }
  PostMessageW(reinterpret_cast<HWND>(himc), WM_IME_NOTIFY, IMN_SETCONVERSIONMODE, 0);
  return TRUE;
}

BOOL ImmGetOpenStatus(HIMC himc) {
  bool open = false;
  WithContext(himc, [&](InputContext& c) { open = c.open; });
  return open;
}

BOOL ImmSetOpenStatus(HIMC himc, BOOL open) {
  if (!WithContext(himc, [&](InputContext& c) { c.open = open != FALSE; })) return FALSE;
  PostMessageW(reinterpret_cast<HWND>(himc), WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  return TRUE;
}

HKL GetKeyboardLayout(DWORD threadId) {
  Contexts& c = Contexts::The();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.layouts.find(threadId ? threadId : static_cast<DWORD>(CurrentTid()));
  return it == c.layouts.end() ? reinterpret_cast<HKL>(kUsEnglish) : it->second;
}

HKL ActivateKeyboardLayout(HKL layout, UINT) {
  if (reinterpret_cast<uintptr_t>(layout) <= HKL_NEXT) return nullptr;  // no list of installed layouts
  HKL old = GetKeyboardLayout(0);
  Contexts& c = Contexts::The();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.layouts[static_cast<DWORD>(CurrentTid())] = layout;
  return old;
}

namespace zelora::win {

bool ImeCompose(HWND hwnd, const std::u16string& text, const std::vector<BYTE>& attributes, LONG cursor,
                LONG deltaStart) {
  bool starting = false;
  if (!WithContext(ImmGetContext(hwnd), [&](InputContext& c) {
        starting = !c.composing;
        c.composing = true;
        c.composition = text;
        c.attributes = attributes;
        c.attributes.resize(text.size(), ATTR_INPUT);
        c.cursor = cursor;
        c.deltaStart = deltaStart;
        c.result.clear();
      })) {
    return false;
  }
  // As the platform's input method does, the composition messages (and the notices) go through the window's
  // queue; whoever handles them reads the context as it is then.
  if (starting) PostMessageW(hwnd, WM_IME_STARTCOMPOSITION, 0, 0);
  const char16_t last = text.empty() ? 0 : text.back();
  PostMessageW(hwnd, WM_IME_COMPOSITION, last, GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS | GCS_DELTASTART);
  return true;
}

bool ImeCommit(HWND hwnd, const std::u16string& result) {
  if (!WithContext(ImmGetContext(hwnd), [&](InputContext& c) {
        c.composing = false;
        c.composition.clear();
        c.attributes.clear();
        c.cursor = c.deltaStart = 0;
        c.result = result;
      })) {
    return false;
  }
  PostMessageW(hwnd, WM_IME_COMPOSITION, result.empty() ? 0 : result.back(), GCS_RESULTSTR);
  PostMessageW(hwnd, WM_IME_ENDCOMPOSITION, 0, 0);
  return true;
}

bool ImeSetCandidates(HWND hwnd, const std::vector<std::u16string>& candidates, DWORD selection) {
  if (!WithContext(ImmGetContext(hwnd), [&](InputContext& c) {
        c.candidates = candidates;
        c.selection = selection;
      })) {
    return false;
  }
  PostMessageW(hwnd, WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 1);
  return true;
}

}  // namespace zelora::win
