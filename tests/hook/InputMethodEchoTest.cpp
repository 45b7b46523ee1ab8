// The input method echo over the layer's scripted input method: Japanese kana as they are typed, the
// converted clause, cursor moves inside the composition, a cancelled composition, conversion modes, the open
// state, Korean compositions whole, and Chinese compositions and candidate lists.
#include "EditObserver.h"

#include "EditFixture.h"
#include "win/imm.h"

namespace {

using hooktest::Ansi;
using hooktest::Said;
using hooktest::String;

CEditObserver* gObserver = nullptr;

// A field whose input-method messages reach its observer, as the hook hands them over.
LRESULT CALLBACK ImeFieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (gObserver && CInputMethodEcho::Handles(msg)) gObserver->OnMessage(CAccessible(hwnd), msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class InputMethodEchoTest : public hooktest::EditFixture {
 protected:
  void SetUp() override {
    EditFixture::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = ImeFieldProc;
    wc.lpszClassName = u"ImeField";
    RegisterClassW(&wc);
    field_ = MakeEdit(u"ImeField", u"");
    observer_ = new CEditObserver(field_);
    gObserver = observer_;
  }
  void TearDown() override {
    gObserver = nullptr;
    delete observer_;
    ActivateKeyboardLayout(reinterpret_cast<HKL>(0x04090409), 0);
    EditFixture::TearDown();
  }
  static void Layout(std::uintptr_t hkl) { ActivateKeyboardLayout(reinterpret_cast<HKL>(hkl), 0); }
  // Shows a composition whose characters all have one attribute.
  void Compose(const char16_t* text, BYTE attribute, LONG cursor, LONG delta) {
    const std::u16string s(text);
    ASSERT_TRUE(zelora::win::ImeCompose(field_, s, std::vector<BYTE>(s.size(), attribute), cursor, delta));
    Pump();
  }
  // Hands the posted input-method messages to the field, as the program's message loop does (the reading
  // program's reports stay for Spoken).
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, field_, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  void Commit(const char16_t* result) {
    ASSERT_TRUE(zelora::win::ImeCommit(field_, result));
    Pump();
  }
  void SetMode(DWORD mode) {
    HIMC himc = ImmGetContext(field_);
    ImmSetConversionStatus(himc, mode, 0);
    ImmReleaseContext(field_, himc);
    Pump();
  }
  void SetOpen(bool open) {
    HIMC himc = ImmGetContext(field_);
    ImmSetOpenStatus(himc, open);
    ImmReleaseContext(field_, himc);
    Pump();
  }

  HWND field_ = nullptr;
  CEditObserver* observer_ = nullptr;
};

TEST_F(InputMethodEchoTest, JapaneseKanaAsTypedAndTheConvertedClause) {
  // Otherwise every kana would be "?" and the texts below would compare nothing.
  ASSERT_NE(Ansi(u"あい"), "??") << "the process code page must keep kana";
  Layout(0x04110411);
  struct Step {
    const char16_t* text;
    BYTE attribute;
    LONG cursor, delta;
    std::vector<Said> want;
  } steps[] = {
      {u"あ", ATTR_INPUT, 1, 0, {{Ansi(u"あ"), 27}}},
      {u"あい", ATTR_INPUT, 2, 1, {{Ansi(u"い"), 27}}},
      {u"あいう", ATTR_INPUT, 3, 2, {{Ansi(u"う"), 27}}},
      {u"あいう", ATTR_INPUT, 1, 1, {{Ansi(u"い"), 27}}},  // only the cursor moved
      {u"あいう", ATTR_INPUT, 3, 1, {{String(87), 28}}},   // to the end of the input
      {u"あい", ATTR_INPUT, 2, 2, {{Ansi(u"う"), 27}}},    // Backspace: the removed kana
      {u"愛", ATTR_TARGET_CONVERTED, 1, 0, {{Ansi(u"愛"), 26}}},
      {u"あい", ATTR_TARGET_NOTCONVERTED, 2, 0, {{Ansi(u"あい"), 27}}},
  };
  for (const Step& s : steps) {
    Compose(s.text, s.attribute, s.cursor, s.delta);
    EXPECT_EQ(Spoken(), s.want) << Ansi(s.text) << " cursor " << s.cursor;
  }
  EXPECT_TRUE(observer_->GetEditReader().HasInputMethodResult() == false);
  Commit(u"愛");
  EXPECT_EQ(Spoken(), (std::vector<Said>{{Ansi(u"愛"), 28}}));
  EXPECT_TRUE(observer_->GetEditReader().HasInputMethodResult());
  observer_->OnMessage(CAccessible(field_), WM_KEYUP, 0, 0);
  EXPECT_FALSE(observer_->GetEditReader().HasInputMethodResult());
  // A composition that ends without a result.
  Compose(u"か", ATTR_INPUT, 1, 0);
  Spoken();
  observer_->OnMessage(CAccessible(field_), WM_IME_COMPOSITION, 0, 0);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(25), 28}}));
}

TEST_F(InputMethodEchoTest, ConversionModesAndOpenState) {
  Layout(0x04110411);
  const DWORD hiragana = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
  struct Step {
    DWORD mode;
    std::vector<Said> want;
  } steps[] = {
      {hiragana, {{String(28), 28}}},
      {hiragana, {}},  // unchanged
      {hiragana | IME_CMODE_KATAKANA, {{String(27), 28}}},
      {IME_CMODE_NATIVE | IME_CMODE_ROMAN, {{String(32) + "\r\n" + String(28), 28}}},
      {IME_CMODE_NATIVE, {{String(30), 28}}},
      {IME_CMODE_FULLSHAPE, {{String(31) + "\r\n" + String(26), 28}}},
  };
  for (const Step& s : steps) {
    SetMode(s.mode);
    EXPECT_EQ(Spoken(), s.want) << s.mode;
  }
  SetOpen(true);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(23), 28}}));
  SetOpen(true);
  EXPECT_TRUE(Spoken().empty());
  SetOpen(false);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(24), 28}}));

  Layout(0x04120412);  // Korean: no open state, no full shape
  SetOpen(true);
  SetMode(IME_CMODE_NATIVE);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(28), 28}}));
}

TEST_F(InputMethodEchoTest, KoreanCompositionsAreSpokenWhole) {
  Layout(0x04120412);
  for (const char16_t* text : {u"한", u"한그", u"한글"}) {
    Compose(text, ATTR_INPUT, static_cast<LONG>(std::u16string(text).size()), 0);
    EXPECT_EQ(Spoken(), (std::vector<Said>{{Ansi(text), 26}}));
  }
}

TEST_F(InputMethodEchoTest, ChineseCompositionAndCandidates) {
  Layout(0x08040804);
  Compose(u"zhong", ATTR_INPUT, 5, 0);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"zhong", 26}}));
  ASSERT_TRUE(zelora::win::ImeSetCandidates(field_, {u"中"}, 0));
  Pump();
  EXPECT_TRUE(Spoken().empty());  // one candidate: nothing to choose
  ASSERT_TRUE(zelora::win::ImeSetCandidates(field_, {u"中", u"种", u"重"}, 1));
  Pump();
  EXPECT_EQ(Spoken(), (std::vector<Said>{{Ansi(u"种"), 26}}));
}

}  // namespace
