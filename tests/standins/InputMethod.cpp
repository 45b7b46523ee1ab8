// zelinputmethod: a stand-in for an editor typed into through an input method. Its frame "Input - Editor"
// holds an "Edit"; the thread's keyboard layout is Japanese, Chinese or Korean, and a small scripted input
// method turns typed letters into a composition that the edit's window receives as the WM_IME_* messages:
// - Japanese (the default): romaji become hiragana as they are typed (the letters still waiting for their
//   syllable stay in the composition); Space converts the reading with a small dictionary (the converted text
//   is the target clause and the candidate list holds the choices), Space again takes the next candidate.
// - Chinese: pinyin letters are the composition; Space gives the candidates of the syllables and shows the
//   selected one; a digit 1-9 takes another candidate. = moves the selection in the candidate list without
//   showing it (Enter takes it).
// - Korean: the letters of the two-set keyboard make Hangul syllables as they are typed.
// Enter commits the composition (the result goes into the edit), Escape drops it, Backspace removes a letter.
// F2 switches the input method's conversion between native and alphanumeric; F7 (Japanese) between hiragana
// and katakana input.
//   zelinputmethod [--layout ja|zh|ko]
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win/hooks.h"
#include "win/imm.h"
#include "win/keys.h"

namespace {

enum class Language { kJapanese, kChinese, kKorean };

struct Composer {
  Language language = Language::kJapanese;
  HWND edit = nullptr;
  std::u16string letters;  // what was typed since the composition began
  std::vector<std::u16string> candidates;
  DWORD chosen = 0;
  bool converted = false;
  bool katakana = false;

  // The reading the letters give.
  std::u16string Reading() const {
    switch (language) {
      case Language::kJapanese: return katakana ? Katakana(Kana(letters)) : Kana(letters);
      case Language::kKorean: return Hangul(letters);
      case Language::kChinese: return letters;
    }
    return letters;
  }

  static std::u16string Kana(const std::u16string& romaji) {
    static const std::map<std::u16string, std::u16string> table = {
        {u"a", u"あ"},  {u"i", u"い"},  {u"u", u"う"},  {u"e", u"え"},  {u"o", u"お"},  {u"ka", u"か"},
        {u"ki", u"き"}, {u"ku", u"く"}, {u"ke", u"け"}, {u"ko", u"こ"}, {u"ga", u"が"}, {u"go", u"ご"},
        {u"sa", u"さ"}, {u"shi", u"し"}, {u"su", u"す"}, {u"ta", u"た"}, {u"te", u"て"}, {u"to", u"と"},
        {u"na", u"な"}, {u"ni", u"に"}, {u"no", u"の"}, {u"ha", u"は"}, {u"ho", u"ほ"}, {u"ma", u"ま"},
        {u"mo", u"も"}, {u"ya", u"や"}, {u"yo", u"よ"}, {u"ra", u"ら"}, {u"ri", u"り"}, {u"wa", u"わ"},
        {u"nn", u"ん"}};
    std::u16string out;
    size_t i = 0;
    while (i < romaji.size()) {
      bool matched = false;
      for (size_t n = 3; n >= 1 && !matched; --n) {
        if (i + n > romaji.size()) continue;
        auto it = table.find(romaji.substr(i, n));
        if (it == table.end()) continue;
        out += it->second;
        i += n;
        matched = true;
      }
      // "n" before a consonant other than y is the syllabic n.
      if (!matched && romaji[i] == u'n' && i + 1 < romaji.size() &&
          std::u16string(u"aiueoyn").find(romaji[i + 1]) == std::u16string::npos) {
        out += u"ん";
        ++i;
        matched = true;
      }
      if (!matched) out += romaji[i++];  // waits for the rest of its syllable
    }
    return out;
  }

  static std::u16string Katakana(std::u16string kana) {
    for (char16_t& c : kana) {
      if (c >= u'ぁ' && c <= u'ゖ') c = static_cast<char16_t>(c + (u'ァ' - u'ぁ'));
    }
    return kana;
  }

  // Two-set Hangul: consonant and vowel keys, joined into syllables of an initial, a vowel and a final.
  static std::u16string Hangul(const std::u16string& keys) {
    static const std::u16string initials = u"rRseEfaqQtTdwWczxvg";  // in the order of the syllable tables
    static const std::map<char16_t, int> vowels = {{u'k', 0}, {u'o', 1}, {u'i', 2}, {u'j', 4}, {u'p', 5},
                                                   {u'u', 6}, {u'h', 8}, {u'y', 12}, {u'n', 13}, {u'b', 17},
                                                   {u'm', 18}, {u'l', 20}};
    // Finals by initial index (0 = none): the consonants that may end a syllable.
    static const int finals[19] = {1, 2, 4, 7, 0, 8, 16, 17, 0, 19, 20, 21, 22, 0, 23, 24, 25, 26, 27};
    static const char16_t jamo[] = u"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
    std::u16string out;
    int initial = -1, vowel = -1, final = 0;
    auto flush = [&] {
      if (initial >= 0 && vowel >= 0) out += static_cast<char16_t>(0xAC00 + (initial * 21 + vowel) * 28 + final);
      else if (initial >= 0) out += jamo[initial];
      initial = -1;
      vowel = -1;
      final = 0;
    };
    for (size_t i = 0; i < keys.size(); ++i) {
      const char16_t k = keys[i];
      const size_t c = initials.find(k);
      auto v = vowels.find(k);
      if (c != std::u16string::npos) {
        const bool nextIsVowel = i + 1 < keys.size() && vowels.count(keys[i + 1]);
        if (initial >= 0 && vowel >= 0 && final == 0 && finals[c] && !nextIsVowel) {
          final = finals[c];
        } else {
          flush();
          initial = static_cast<int>(c);
        }
      } else if (v != vowels.end()) {
        if (initial >= 0 && vowel < 0) {
          vowel = v->second;
        } else {
          flush();
          out += static_cast<char16_t>(0x314F + v->second);
        }
      } else {
        flush();
        out += k;
      }
    }
    flush();
    return out;
  }

  void Show(LONG delta) {
    if (letters.empty()) {
      zelora::win::ImeCommit(edit, u"");  // the composition ends without a result
      converted = false;
      return;
    }
    std::u16string text = converted ? candidates[chosen] : Reading();
    const BYTE attribute = converted ? ATTR_TARGET_CONVERTED : ATTR_INPUT;
    zelora::win::ImeCompose(edit, text, std::vector<BYTE>(text.size(), attribute), static_cast<LONG>(text.size()),
                            std::min<LONG>(delta, static_cast<LONG>(text.size())));
  }

  void Type(char16_t c) {
    const std::u16string before = Reading();
    converted = false;
    letters.push_back(c);
    const std::u16string after = Reading();
    LONG delta = 0;
    while (delta < static_cast<LONG>(std::min(before.size(), after.size())) && before[delta] == after[delta]) ++delta;
    Show(delta);
  }

  void Convert() {
    static const std::map<std::u16string, std::vector<std::u16string>> dictionary = {
        {u"にほんご", {u"日本語", u"にほんご"}}, {u"かな", {u"仮名", u"かな"}}, {u"あおい", {u"青い", u"葵"}},
        {u"zhong", {u"中", u"种", u"重"}},        {u"zhongwen", {u"中文", u"中闻"}},
        {u"ni", {u"你", u"尼", u"泥"}},            {u"hao", {u"好", u"号"}},     {u"wo", {u"我"}}};
    if (letters.empty() || language == Language::kKorean) return;
    if (converted) {
      chosen = (chosen + 1) % candidates.size();
    } else {
      auto it = dictionary.find(Reading());
      candidates = it != dictionary.end() ? it->second : std::vector<std::u16string>{Reading()};
      chosen = 0;
      converted = true;
    }
    zelora::win::ImeSetCandidates(edit, candidates, chosen);
    Show(0);
  }

  void Choose(DWORD index) {
    if (!converted || index >= candidates.size()) return;
    chosen = index;
    zelora::win::ImeSetCandidates(edit, candidates, chosen);
    Show(0);
  }

  void NextInList() {
    if (!converted) return;
    chosen = (chosen + 1) % candidates.size();
    zelora::win::ImeSetCandidates(edit, candidates, chosen);
  }

  void Commit() {
    if (letters.empty()) return;
    const std::u16string result = converted ? candidates[chosen] : Reading();
    letters.clear();
    converted = false;
    zelora::win::ImeCommit(edit, result);
  }

  // The result goes into the edit once its message is handled, as the platform's edit takes it.
  void Insert(const MSG& msg) {
    if (msg.hwnd != edit || msg.message != WM_IME_COMPOSITION || !(msg.lParam & GCS_RESULTSTR)) return;
    HIMC context = ImmGetContext(edit);
    char16_t result[256] = {};
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, result, sizeof result - sizeof(char16_t));
    ImmReleaseContext(edit, context);
    if (bytes <= 0) return;
    char16_t text[1024] = {};
    const int n = GetWindowTextW(edit, text, 1000);
    SetWindowTextW(edit, (std::u16string(text, static_cast<size_t>(n)) + result).c_str());
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, edit, OBJID_CLIENT, CHILDID_SELF);
  }

  void Cancel() {
    if (letters.empty()) return;
    letters.clear();
    Show(0);
  }

  void Back() {
    if (letters.empty()) return;
    letters.pop_back();
    converted = false;
    Show(static_cast<LONG>(Reading().size()));
  }
};

Composer gComposer;

// Takes the keys while the input method is open; answers whether a key was taken.
bool OnKey(const MSG& msg) {
  HIMC context = ImmGetContext(gComposer.edit);
  const bool open = context && ImmGetOpenStatus(context);
  DWORD conversion = 0, sentence = 0;
  if (context) ImmGetConversionStatus(context, &conversion, &sentence);
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F2 && context) {
    ImmSetConversionStatus(context, conversion ^ IME_CMODE_NATIVE, sentence);
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F7 && context && gComposer.language == Language::kJapanese) {
    conversion ^= IME_CMODE_KATAKANA;
    gComposer.katakana = (conversion & IME_CMODE_KATAKANA) != 0;
    ImmSetConversionStatus(context, conversion, sentence);
    return true;
  }
  if (!open || !(conversion & IME_CMODE_NATIVE)) return false;
  if (msg.message == WM_KEYDOWN) {
    switch (msg.wParam) {
      case VK_RETURN: gComposer.Commit(); return true;
      case VK_ESCAPE: gComposer.Cancel(); return true;
      case VK_BACK: gComposer.Back(); return true;
      case VK_SPACE:
        if (gComposer.letters.empty()) return false;
        gComposer.Convert();
        return true;
    }
    return false;
  }
  if (msg.message != WM_CHAR) return false;
  const char16_t c = static_cast<char16_t>(msg.wParam);
  if (c == u'=' && gComposer.converted) {
    gComposer.NextInList();
    return true;
  }
  if (c >= u'1' && c <= u'9' && gComposer.converted) {
    gComposer.Choose(static_cast<DWORD>(c - u'1'));
    return true;
  }
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
    gComposer.Type(c);
    return true;
  }
  return c == u'\r' || c == 0x1B || c == u'\b' || (c == u' ' && !gComposer.letters.empty());  // taken as keys
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  HKL layout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04110411));
  DWORD conversion = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
  if (argc > 2 && !std::strcmp(argv[1], "--layout")) {
    if (!std::strcmp(argv[2], "zh")) {
      gComposer.language = Language::kChinese;
      layout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x08040804));
      conversion = IME_CMODE_NATIVE;
    } else if (!std::strcmp(argv[2], "ko")) {
      gComposer.language = Language::kKorean;
      layout = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04120412));
      conversion = IME_CMODE_NATIVE;
    }
  }
  const std::pair<const char16_t*, WNDPROC> classes[] = {{u"ZelInputFrame", FrameProc}, {u"Edit", DefWindowProcW}};
  for (auto [cls, proc] : classes) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
  ActivateKeyboardLayout(layout, 0);
  // The frame takes the title readers look for once its edit and input method are ready.
  HWND frame = CreateWindowExW(0, u"ZelInputFrame", u"Starting", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                               nullptr, nullptr, nullptr);
  gComposer.edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 600, 400, frame,
                                   nullptr, nullptr, nullptr);
  HIMC context = ImmGetContext(gComposer.edit);
  ImmSetOpenStatus(context, TRUE);
  ImmSetConversionStatus(context, conversion, IME_SMODE_NONE);
  ImmReleaseContext(gComposer.edit, context);
  SetWindowTextW(frame, u"Input - Editor");
  ShowWindow(frame, SW_SHOW);
  SetFocus(gComposer.edit);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    if (msg.hwnd == gComposer.edit && OnKey(msg)) continue;
    DispatchMessageW(&msg);
    gComposer.Insert(msg);
  }
  return 0;
}
