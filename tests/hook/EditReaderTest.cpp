// The edit reader over edit windows of this process: what each key's caret or text change speaks, selections
// made and undone, clipboard announcements (password fields give stars only), line bounds, the line up to the
// caret, and the rich edit's line breaks.
#include "EditReader.h"

#include "EditFixture.h"

namespace {

using hooktest::Ansi;
using hooktest::Said;
using hooktest::String;

class EditReaderTest : public hooktest::EditFixture {
 protected:
  // The field shows `before` with the caret at `from`; the key `code` leaves `after` with the selection
  // [start, end); the reader echoes it as the edit observer has it do after a value change.
  std::vector<Said> Key(HWND edit, CEditReader& reader, const char16_t* before, DWORD from, const char16_t* after,
                        DWORD start, DWORD end, int code) {
    CAccessible object(edit, OBJID_CLIENT);
    SetText(edit, before, from);
    reader.RefreshText(object);
    reader.RememberText();
    Spoken();
    SetWindowTextW(edit, after);
    Select(edit, start, end);
    reader.ReadObjectText(object);
    reader.EchoCaret(object, ToHookCommand(code));
    reader.RememberText();
    return Spoken();
  }
};

TEST_F(EditReaderTest, EachKeyEchoesWhatItReached) {
  const std::string kGrin = "\xF0\x9F\x98\x80";
  HWND edit = MakeEdit(u"Edit", u"");
  struct Case {
    const char16_t* before;
    DWORD from;
    const char16_t* after;
    DWORD caret;
    int code;
    std::vector<Said> want;
  } cases[] = {
      {u"", 0, u"a", 1, 0, {{"a", 35}}},                                // typing
      {u"cat", 3, u"cat", 3, 9, {{String(87), 28}}},                     // Right at the end
      {u"cat", 0, u"cat", 1, 9, {{"a", 35}}},                            // Right reaches a letter
      {u"cat", 2, u"cat", 1, 8, {{"a", 35}}},                            // Left
      {u"", 0, u"", 0, 8, {{String(133), 28}}},                          // Left in an empty field
      {u"cat", 3, u"ca", 2, 35, {{String(115), 28}, {"t", 35}}},         // Backspace
      {u"cat", 1, u"ct", 1, 34, {{"t", 35}}},                            // Delete
      {u"the cat", 0, u"the cat", 4, 6, {{"cat", 28}}},                  // word right
      {u"the cat", 0, u"the cat", 3, 6, {{"the", 28}}},                  // to the end of the word moved over
      {u"the cat", 4, u"the cat", 7, 6, {{"cat", 28}}},                  // and over the last one
      {u"the cat", 7, u"the cat", 7, 6, {{String(87), 28}}},             // word right at the end
      {u"the cat", 7, u"the cat", 0, 36, {{"the", 28}}},                 // Home
      {u"cat", 0, u"cat", 3, 37, {{"cat", 28}}},                         // End
      {u"the cat", 7, u"the cat", 0, 38, {{"the", 28}}},                 // to the text start, one line
      {u"ab\r\ncd", 1, u"ab\r\ncd", 5, 10, {{"cd", 28}}},                // Down
      {u"ab\r\n\r\ncd", 1, u"ab\r\n\r\ncd", 4, 10, {{String(54), 28}}},  // Down onto an empty line
      {u"ab\r\ncd", 5, u"ab\r\ncd", 0, 38, {{"ab\r\n", 28}}},            // to the text start, several lines
      // A character beyond the BMP is two units and one character.
      {u"a\U0001F600b", 0, u"a\U0001F600b", 1, 9, {{kGrin, 35}}},          // Right onto it
      {u"a\U0001F600b", 1, u"a\U0001F600b", 3, 9, {{"b", 35}}},            // and past it
      {u"a\U0001F600b", 3, u"a\U0001F600b", 1, 8, {{kGrin, 35}}},          // Left onto it
      {u"a", 1, u"a\U0001F600", 3, 0, {{kGrin, 35}}},                      // typed
      {u"a\U0001F600", 3, u"a", 1, 35, {{String(115), 28}, {kGrin, 35}}},  // deleted
      // Backspace over a selection removes all of it, and all of it is said.
      {u"hello", 5, u"", 0, 35, {{String(115), 28}, {"hello", 28}}},
      {u"the cat", 7, u"the ", 4, 35, {{String(115), 28}, {"cat", 28}}},
  };
  for (const Case& c : cases) {
    CEditReader reader;
    EXPECT_EQ(Key(edit, reader, c.before, c.from, c.after, c.caret, c.caret, c.code), c.want)
        << Ansi(c.before) << " -> " << Ansi(c.after) << " code " << c.code;
  }
  // In a long text the character deleted lies past the first stretches the texts are compared by.
  std::u16string before(1500, u'a');
  before[1000] = u'b';
  std::u16string after = before;
  after.erase(1000, 1);
  CEditReader reader;
  EXPECT_EQ(Key(edit, reader, before.c_str(), 1001, after.c_str(), 1000, 1000, 35),
            (std::vector<Said>{{String(115), 28}, {"b", 35}}));
}

TEST_F(EditReaderTest, TypingEchoesCharactersOrTheFinishedWord) {
  HWND edit = MakeEdit(u"Edit", u"");
  struct Case {
    DWORD charEcho, wordEcho;
    std::vector<Said> want;  // after typing "cat" and a blank
  } cases[] = {
      {1, 0, {{"c", 35}, {"a", 35}, {"t", 35}, {" ", 35}}},
      {1, 1, {{"c", 35}, {"a", 35}, {"t", 35}, {"cat", 28}}},
      {0, 1, {{"cat", 28}}},
      {0, 0, {}},
  };
  const char16_t* typed[] = {u"", u"c", u"ca", u"cat", u"cat "};
  for (const Case& c : cases) {
    hooktest::SetSetting(u"BOOL", u"19", c.charEcho);
    hooktest::SetSetting(u"BOOL", u"20", c.wordEcho);
    CEditReader reader;
    std::vector<Said> said;
    for (DWORD i = 1; i < 5; ++i) {
      CDllInstance::The().RecordKey(i == 4 ? 0x20 : 0x41, edit);
      for (const Said& s : Key(edit, reader, typed[i - 1], i - 1, typed[i], i, i, i == 4 ? 60 : 0)) said.push_back(s);
    }
    EXPECT_EQ(said, c.want) << c.charEcho << c.wordEcho;
  }
  hooktest::SetSetting(u"BOOL", u"19", 1);
  hooktest::SetSetting(u"BOOL", u"20", 0);
}

TEST_F(EditReaderTest, SelectionsAreSpokenAsTheyGrowAndWhenUndone) {
  HWND edit = MakeEdit(u"Edit", u"cat dog");
  CAccessible object(edit, OBJID_CLIENT);
  CEditReader reader;
  SetText(edit, u"cat dog", 0);
  reader.RefreshText(object);
  reader.RememberText();
  std::vector<Said> said;
  for (DWORD end = 1; end <= 3; ++end) {  // Shift+Right three times
    Select(edit, 0, end);
    reader.EchoCaret(object, HookCommand::kSelectNextCharacter);
    for (const Said& s : Spoken()) said.push_back(s);
  }
  const std::vector<Said> letters{{String(1), 28}, {"c", 35}, {"a", 35}, {"t", 35}};
  EXPECT_EQ(said, letters);
  EXPECT_TRUE(reader.IsSelecting());
  Select(edit, 0, 0);  // Left ends the selection at its start
  reader.EchoCaret(object, HookCommand::kPreviousCharacter);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(2), 28}, {"c", 35}}));
  EXPECT_FALSE(reader.IsSelecting());

  // Shift+End, then Shift+Home going back over it.
  Select(edit, 0, 7);
  reader.EchoCaret(object, HookCommand::kSelectEnd);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(1), 28}, {"cat dog", 28}}));
  // Ctrl+A from the end speaks the whole text.
  Select(edit, 0, 7);
  reader.EchoCaret(object, HookCommand::kSelectAll);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"cat dog", 28}}));
  // Select word left: the part given up.
  Select(edit, 0, 4);
  reader.EchoCaret(object, HookCommand::kSelectPreviousWord);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"dog", 28}}));
}

// Tab from part to part of a date field, which selects the part it comes to: what is selected is said.
TEST_F(EditReaderTest, ASelectionLeftByAKeyThatDoesNotSelectIsSaid) {
  HWND edit = MakeEdit(u"Edit", u"");
  CEditReader reader;
  const int tab = static_cast<int>(HookCommand::kTab);
  EXPECT_EQ(Key(edit, reader, u"2024-03-15", 4, u"2024-03-15", 5, 7, tab),
            (std::vector<Said>{{String(1), 28}, {"03", 28}}));
  EXPECT_EQ(Key(edit, reader, u"2024-03-15", 7, u"2024-03-15", 8, 10, tab), (std::vector<Said>{{"15", 28}}));
}

// A combo box's field showing the item Up or Down came to: the new text whole, selected or not, and neither its
// last letter nor "selected"; a letter typed in place of the whole text is still said as typed.
TEST_F(EditReaderTest, ATextPutInPlaceOfTheWholeTextIsSaidWhole) {
  HWND edit = MakeEdit(u"Edit", u"");
  CEditReader reader;
  EXPECT_EQ(Key(edit, reader, u"Donald Duck", 11, u"Mickey Mouse", 12, 12, 0), (std::vector<Said>{{"Mickey Mouse", 28}}));
  EXPECT_EQ(Key(edit, reader, u"Mickey Mouse", 12, u"Jet McQuack", 0, 11, 0), (std::vector<Said>{{"Jet McQuack", 28}}));
  CEditReader typing;
  EXPECT_EQ(Key(edit, typing, u"abc", 3, u"x", 1, 1, 0), (std::vector<Said>{{"x", 35}}));
  EXPECT_EQ(Key(edit, typing, u"x", 1, u"xy", 2, 2, 0), (std::vector<Said>{{"y", 35}}));
}

TEST_F(EditReaderTest, ClipboardAnnouncements) {
  HWND edit = MakeEdit(u"Edit", u"");
  CAccessible object(edit, OBJID_CLIENT);
  CEditReader reader;
  SetText(edit, u"cats", 0);
  Select(edit, 0, 3);
  reader.OnClipboard(object, WM_COPY);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(5), 28}, {"cat", 28}}));
  reader.OnClipboard(object, WM_CUT);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(6), 28}, {"cat", 28}}));
  reader.OnClipboard(object, WM_COPY);  // a plain edit copies while it cuts
  EXPECT_TRUE(Spoken().empty());
  // The caret change after the cut is not echoed; the next one is.
  SetText(edit, u"s", 0);
  reader.RefreshText(object);
  reader.EchoCaret(object, HookCommand::kNone);
  EXPECT_TRUE(Spoken().empty());
  Select(edit, 1, 1);
  reader.EchoCaret(object, HookCommand::kNextCharacter);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(87), 28}}));

  hooktest::PutOnClipboard(u"dog");
  reader.OnClipboard(object, WM_PASTE);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(7), 28}, {"dog", 28}}));
  Select(edit, 0, 0);
  reader.OnClipboard(object, WM_COPY);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(5), 28}}));
}

TEST_F(EditReaderTest, PasswordFieldsGiveStarsOnly) {
  HWND edit = MakeEdit(u"Edit", u"", ES_PASSWORD);
  CAccessible object(edit, OBJID_CLIENT);
  CEditReader reader;
  SetText(edit, u"Fixture-Secret-7", 16);
  reader.RefreshText(object);
  EXPECT_EQ(reader.GetText(), CWideString(std::u16string(16, u'*')));
  reader.ReadObjectText(object);
  EXPECT_EQ(reader.GetText(), CWideString(std::u16string(16, u'*')));
  reader.SpeakAll(object);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{std::string(16, '*'), 28}}));

  Select(edit, 0, 16);
  reader.OnClipboard(object, WM_CUT);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"<stop>", 0}}));
  reader.OnClipboard(object, WM_COPY);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{"<stop>", 0}}));
  hooktest::PutOnClipboard(u"hunter2");
  reader.OnClipboard(object, WM_PASTE);
  EXPECT_EQ(Spoken(), (std::vector<Said>{{String(7), 28}, {"*******", 28}}));
  // Typing echoes a star.
  CEditReader typing;
  EXPECT_EQ(Key(edit, typing, u"Fixture-Secret-", 15, u"Fixture-Secret-7", 16, 16, 0),
            (std::vector<Said>{{"*", 35}}));
  EXPECT_EQ(std::string(Record().szText).find("Secret"), std::string::npos);
}

TEST_F(EditReaderTest, LineBounds) {
  struct Case {
    const char16_t* text;
    int position, number, start, length;
  } cases[] = {
      {u"", 0, 0, 0, 0},          {u"abc", 2, 0, 0, 3},       {u"ab\r\ncd", 1, 0, 0, 4},
      {u"ab\r\ncd", 3, 0, 0, 4},  {u"ab\r\ncd", 4, 1, 4, 2},  {u"ab\rcd", 2, 0, 0, 3},
      {u"ab\rcd\ref", 6, 2, 6, 2}, {u"a\r\n\r\nb", 3, 1, 3, 2}, {u"ab\r\ncd", 9, 1, 4, 2},
      // Line feeds end the lines as far as the last one, carriage returns after it.
      {u"a\rb\nc\rd", 1, 0, 0, 4}, {u"a\rb\nc\rd", 5, 1, 4, 2}, {u"a\rb\nc\rd", 6, 2, 6, 1},
      {u"ab\r\ncd", -1, 0, 0, 4},
  };
  for (const Case& c : cases) {
    CEditReader::LineBounds b = CEditReader::GetLineBounds(CWideString(c.text), c.position);
    EXPECT_EQ(b.number, c.number) << Ansi(c.text) << " at " << c.position;
    EXPECT_EQ(b.start, c.start) << Ansi(c.text) << " at " << c.position;
    EXPECT_EQ(b.length, c.length) << Ansi(c.text) << " at " << c.position;
    // The line is the same when the lines before it are not counted.
    b = CEditReader::GetLineBounds(CWideString(c.text), c.position, CEditReader::LineNumber::kNotCounted);
    EXPECT_EQ(b.start, c.start) << Ansi(c.text) << " at " << c.position;
    EXPECT_EQ(b.length, c.length) << Ansi(c.text) << " at " << c.position;
  }
}

TEST_F(EditReaderTest, LineUpToTheCaretKeepsItsFirstCharacter) {
  struct Case {
    const char16_t* cls;
    const char16_t* text;
    DWORD caret;
    std::vector<Said> want;
  } cases[] = {
      {u"Edit", u"ab\r\ncd", 6, {{"cd", 28}}},
      {u"Edit", u"ab\r\ncd", 2, {{"ab", 28}}},  // on the line break
      {u"Edit", u"ab\r\ncd", 4, {}},            // at the line start
      {u"RichEdit20W", u"ab\r\ncd", 5, {{"cd", 28}}},
      {u"Edit", u"abc", 1, {{"a", 28}}},
  };
  for (const Case& c : cases) {
    HWND edit = MakeEdit(c.cls, c.text);
    CAccessible object(edit, OBJID_CLIENT);
    CEditReader reader;
    reader.SetRichEdit(c.cls[0] == u'R');
    SetText(edit, c.text, c.caret);
    reader.RefreshText(object);
    reader.SpeakLineToCaret(object);
    EXPECT_EQ(Spoken(), c.want) << Ansi(c.cls) << " " << c.caret;
    DestroyWindow(edit);
  }
}

TEST_F(EditReaderTest, RichEditLineBreaksAreOneCarriageReturn) {
  struct Case {
    const char16_t* window;
    const char16_t* kept;
  } cases[] = {{u"a\r\nb", u"a\rb"}, {u"a\r\n", u"a\r\r"}, {u"a\rb", u"a\rb"}, {u"", u""}};
  for (const Case& c : cases) {
    EXPECT_EQ(CEditReader::NormaliseRichText(CWideString(c.window)), CWideString(c.kept)) << Ansi(c.window);
  }
  HWND edit = MakeEdit(u"RichEdit20W", u"a\r\nb");
  CEditReader reader;
  reader.SetRichEdit(true);
  reader.RefreshText(CAccessible(edit, OBJID_CLIENT));
  EXPECT_EQ(reader.GetText(), CWideString(u"a\rb"));
  reader.ReadObjectText(CAccessible(edit, OBJID_CLIENT));
  EXPECT_EQ(reader.GetText(), CWideString(u"a\rb"));
}

}  // namespace
