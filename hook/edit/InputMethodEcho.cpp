#include "InputMethodEcho.h"

#include <algorithm>
#include <vector>

#include "DllInstance.h"
#include "ResourceUtils.h"
#include "tovres/StringIds.h"
#include "win/imm.h"
#include "win/language.h"
#include "win/user.h"

namespace {

constexpr int kLongestMode = 256;
constexpr int kLongestComposition = 255;
constexpr LONG kChineseBufferBytes = 512;
constexpr DWORD kLongestCandidateList = 1 << 20;

// The input context of a window for the length of a scope.
class CInputContext {
 public:
  explicit CInputContext(HWND hwnd) : hwnd_(hwnd), himc_(ImmGetContext(hwnd)) {}
  ~CInputContext() {
    if (himc_) ImmReleaseContext(hwnd_, himc_);
  }
  CInputContext(const CInputContext&) = delete;
  CInputContext& operator=(const CInputContext&) = delete;
  HIMC Get() const { return himc_; }

  // A composition string of the context (at most `limit` characters); empty when there is none.
  std::u16string String(DWORD index, LONG limit) const {
    const LONG bytes = ImmGetCompositionStringW(himc_, index, nullptr, 0);
    if (bytes <= 0) return {};
    const LONG chars = std::min<LONG>(bytes / 2, limit);
    std::u16string text(static_cast<std::size_t>(chars), u'\0');
    const LONG got = ImmGetCompositionStringW(himc_, index, text.data(), static_cast<DWORD>(chars * 2));
    text.resize(static_cast<std::size_t>(std::clamp<LONG>(got / 2, 0, chars)));
    return text;
  }

 private:
  HWND hwnd_;
  HIMC himc_;
};

void Say(const CWideString& text, int code, bool interrupt = true, bool notify = false, HWND window = nullptr) {
  CDllInstance::The().GetSpeech().Speak(text, code, interrupt, notify, window);
}

void SayString(unsigned id) { Say(CResourceUtils::LoadString(id), TEXT_AS_IS); }

}  // namespace

bool CInputMethodEcho::Handles(UINT message) {
  switch (message) {
    case WM_ACTIVATE:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_NOTIFY:
    case WM_IME_SELECT:
      return true;
    default:
      return false;
  }
}

int CInputMethodEcho::GetLanguage() {
  return PRIMARYLANGID(LOWORD(reinterpret_cast<DWORD_PTR>(GetKeyboardLayout(0))));
}

void CInputMethodEcho::ClearParts() {
  for (auto& part : parts_) part.clear();
}

void CInputMethodEcho::OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, CEditReader& reader) {
  const int language = GetLanguage();
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME)) {
        CInputContext context(hwnd);
        if (context.Get() && ImmGetOpenStatus(context.Get())) ImmSetOpenStatus(context.Get(), FALSE);
      }
      return;
    case WM_IME_STARTCOMPOSITION:
      composing_ = true;
      ClearParts();
      return;
    case WM_IME_ENDCOMPOSITION:
      composing_ = false;
      ClearParts();
      return;
    case WM_IME_COMPOSITION:
      if (language == kChinese) {
        CInputContext context(hwnd);
        if (!context.Get()) return;
        const LONG bytes = ImmGetCompositionStringW(context.Get(), GCS_COMPSTR, nullptr, 0);
        if (bytes >= 1 && bytes < kChineseBufferBytes) Say(context.String(GCS_COMPSTR, bytes / 2), TEXT_SPELL_CLASSES);
      } else {
        EchoComposition(hwnd, lParam, reader);
      }
      return;
    case WM_IME_NOTIFY:
      if (wParam == IMN_CHANGECANDIDATE && language == kChinese) {
        CInputContext context(hwnd);
        if (!context.Get()) return;
        const DWORD size = ImmGetCandidateListW(context.Get(), 0, nullptr, 0);
        if (size < sizeof(CANDIDATELIST) || size > kLongestCandidateList) return;
        std::vector<DWORD> block((size + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
        auto* list = reinterpret_cast<CANDIDATELIST*>(block.data());
        if (ImmGetCandidateListW(context.Get(), 0, list, size) != size || list->dwCount <= 1 ||
            list->dwSelection >= list->dwCount) {
          return;
        }
        // The offsets must lie in the block the list says it fills.
        const std::size_t header = offsetof(CANDIDATELIST, dwOffset) + sizeof(DWORD) * list->dwCount;
        const DWORD offset = header <= size ? list->dwOffset[list->dwSelection] : 0;
        if (offset < header || offset >= size) return;
        const auto* chars = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(list) + offset);
        const std::size_t most = (size - offset) / sizeof(char16_t);
        std::size_t n = 0;
        while (n < most && chars[n]) ++n;
        Say(CWideString(std::u16string_view(chars, n)), TEXT_SPELL_CLASSES);
      } else if (wParam == IMN_SETCONVERSIONMODE) {
        AnnounceConversionMode(hwnd);
      } else if (wParam == IMN_SETOPENSTATUS && language != kKorean) {
        CInputContext context(hwnd);
        if (!context.Get()) return;
        const bool open = ImmGetOpenStatus(context.Get()) != FALSE;
        if (!open && announced_) {
          SayString(TovStringId::kInputMethodOff);
          announced_ = false;
        } else if (open && !announced_) {
          SayString(TovStringId::kInputMethodOn);
          announced_ = true;
        }
      }
      return;
    case WM_IME_SELECT:
      if (!wParam || language != kChinese) return;
      if (PRIMARYLANGID(LOWORD(static_cast<DWORD_PTR>(lParam))) == kChinese) {
        if (!announced_)
          Say(CResourceUtils::LoadString(TovStringId::kInputMethodOn), TEXT_AS_IS, /*interrupt=*/true, /*notify=*/true,
              hwnd);
        announced_ = true;
      } else {
        SayString(TovStringId::kInputMethodOff);
        announced_ = false;
      }
      return;
    default:
      return;
  }
}

void CInputMethodEcho::AnnounceConversionMode(HWND hwnd) {
  DWORD mode = 0, sentence = 0;
  {
    CInputContext context(hwnd);
    if (!context.Get() || !ImmGetConversionStatus(context.Get(), &mode, &sentence)) return;
  }
  if (static_cast<std::int64_t>(mode) == conversionMode_) return;
  const int language = GetLanguage();
  // Before any mode was seen every bit counts as set.
  const DWORD changed = mode ^ static_cast<DWORD>(conversionMode_);
  CWideString text;
  auto add = [&text](unsigned id) {
    if (!text.IsEmpty()) text += u"\r\n";
    text += CResourceUtils::LoadString(id);
  };
  if (language != kKorean && (changed & IME_CMODE_FULLSHAPE))
    add(mode & IME_CMODE_FULLSHAPE ? TovStringId::kFullWidth : TovStringId::kHalfWidth);
  if (changed & (IME_CMODE_NATIVE | IME_CMODE_KATAKANA)) {
    add(mode & IME_CMODE_KATAKANA ? TovStringId::kKatakana
        : mode & IME_CMODE_NATIVE ? TovStringId::kNativeCharacters
                                  : TovStringId::kAlphanumeric);
  }
  if (language == kJapanese && (changed & IME_CMODE_ROMAN))
    add(mode & IME_CMODE_ROMAN ? TovStringId::kRomanInputOn : TovStringId::kRomanInputOff);
  if (text.GetLength() > kLongestMode) text = text.Left(kLongestMode);
  Say(text, TEXT_AS_IS, /*interrupt=*/false);
  conversionMode_ = mode;
}

void CInputMethodEcho::EchoComposition(HWND hwnd, LPARAM flags, CEditReader& reader) {
  CInputContext context(hwnd);
  if (!context.Get()) return;
  if (flags & GCS_RESULTSTR) ClearParts();
  if (!(flags & GCS_COMPSTR)) {
    if (!(flags & GCS_RESULTSTR)) {
      SayString(TovStringId::kCompositionCancelled);
    } else {
      Say(CWideString(context.String(GCS_RESULTSTR, kLongestComposition)), TEXT_AS_IS);
      reader.SetInputMethodResult(/*set=*/true);  // the change notification that follows refreshes the text
    }
    return;
  }
  const LONG n = ImmGetCompositionStringW(context.Get(), GCS_COMPATTR, nullptr, 0);
  if (n < 0 || n > kLongestComposition) return;
  std::vector<BYTE> attributes(static_cast<std::size_t>(n), 0);
  if (n > 0) {
    const LONG got = ImmGetCompositionStringW(context.Get(), GCS_COMPATTR, attributes.data(), static_cast<DWORD>(n));
    attributes.resize(static_cast<std::size_t>(std::clamp<LONG>(got, 0, n)));
  }
  const std::u16string composition = context.String(GCS_COMPSTR, n);
  const LONG cursor = ImmGetCompositionStringW(context.Get(), GCS_CURSORPOS, nullptr, 0);
  const LONG delta = ImmGetCompositionStringW(context.Get(), GCS_DELTASTART, nullptr, 0);

  if (GetLanguage() == kKorean) {
    Say(CWideString(composition), TEXT_SPELL_CLASSES);
    return;
  }

  // The first run of each attribute, and where it starts.
  std::array<std::u16string, kParts> parts;
  std::array<LONG, kParts> starts{};
  std::array<bool, kParts> seen{};
  const std::size_t count = std::min(attributes.size(), composition.size());
  for (std::size_t i = 0; i < count;) {
    std::size_t end = i + 1;
    while (end < count && attributes[end] == attributes[i]) ++end;
    const BYTE a = attributes[i];
    if (a < kParts && !seen[a]) {
      seen[a] = true;
      parts[a] = composition.substr(i, end - i);
      starts[a] = static_cast<LONG>(i);
    }
    i = end;
  }

  const std::u16string& input = parts[ATTR_INPUT];
  const LONG length = static_cast<LONG>(input.size());
  if (parts == parts_) {  // only the cursor moved
    const LONG p = cursor - starts[ATTR_INPUT];
    if (!input.empty() && p >= 0 && p <= length) {
      if (p == length)
        SayString(TovStringId::kEndOfText);
      else Say(CWideString(input[static_cast<std::size_t>(p)]), TEXT_CHAR_BY_CHAR);
    }
    return;
  }
  if (!parts[ATTR_TARGET_NOTCONVERTED].empty()) {
    Say(CWideString(parts[ATTR_TARGET_NOTCONVERTED]), TEXT_CHAR_BY_CHAR);
  } else if (!input.empty()) {
    const std::u16string& before = parts_[ATTR_INPUT];
    const LONG d = length - static_cast<LONG>(before.size());
    const LONG p = delta - starts[ATTR_INPUT];
    if (before.empty()) {
      Say(CWideString(input), TEXT_CHAR_BY_CHAR);
    } else if (d > 0 && p >= 0 && p < length && delta < cursor) {
      Say(CWideString(input.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(cursor - delta))),
          TEXT_CHAR_BY_CHAR);  // the newly typed characters
    } else if (d < 0 && p >= 0 && p < static_cast<LONG>(before.size())) {
      Say(CWideString(before.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(-d))),
          TEXT_CHAR_BY_CHAR);  // the removed ones
    } else if (d == 0 && p >= 0 && p < length) {
      Say(CWideString(input.substr(static_cast<std::size_t>(p))), TEXT_CHAR_BY_CHAR);
    }
  } else if (!parts[ATTR_TARGET_CONVERTED].empty()) {
    Say(CWideString(parts[ATTR_TARGET_CONVERTED]), TEXT_SPELL_CLASSES);
  }
  parts_ = parts;
}
