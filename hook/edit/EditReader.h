// CEditReader: a copy of one edit control's text and selection, and what the user's last key did to it: the
// character, word or line reached, the text selected or unselected, the character typed or deleted, the text
// cut, copied or pasted. It lives inside the edit observer, which tells it the key command that preceded a
// caret or value change; the reader compares the new state with the one before and chooses what to say.
//
// Password fields (EM_GETPASSWORDCHAR non-zero, or a protected object) are known by their length only: the
// text, the previous text and every echo hold stars, and the clipboard's text is read only to speak a paste.
// In rich edits the text is normalised so that a line break is one carriage return, as the control's caret
// positions count it.
#pragma once

#include "Accessible.h"
#include "HookCommand.h"
#include "Speech.h"
#include "WideString.h"
#include "win/types.h"

class CEditReader {
 public:
  // The line that holds a position: its number from 0 (0 when not counted), its start and its length (separator
  // included).
  struct LineBounds {
    int number = 0;
    int start = 0;
    int length = 0;
  };

  CEditReader();
  CEditReader(const CEditReader&) = delete;
  CEditReader& operator=(const CEditReader&) = delete;
  virtual ~CEditReader();

  // Reads the selection with EM_GETSEL; the caret is the end that moved.
  void RefreshSelection(const CAccessible& object);
  // Reads the window text (stars for a password field), then the selection.
  void RefreshText(const CAccessible& object);
  // Takes the text from the object's value (editable texts and the PDF viewer's form fields only).
  void ReadObjectText(const CAccessible& object);
  // The previous text becomes the text. No copy is made (the text may be a whole document): the previous text is
  // the text itself until the text is next replaced, which hands its old value over. What `previous_` held is
  // left there, as memory of about the size the next text read will need.
  void RememberText() { previousIsText_ = true; }
  // Whether the text read last differs from the one remembered.
  bool TextChanged() const { return !previousIsText_ && !(text_ == previous_); }

  void EchoCaret(const CAccessible& object, HookCommand code);
  // Whether the text read last took the place of the whole text remembered, no key having typed it: more than one
  // character, and neither its first nor its last character where the text before had the same.
  bool IsReplacedWhole() const;
  void SpeakCharacter(HookCommand code, bool interrupt, bool describe);
  void SpeakDeletedCharacter(const CAccessible& object);
  void SpeakLine(const CAccessible& object);
  void SpeakWordAtCaret();
  void SpeakWordBefore(int offset);
  bool SpeakSelectionChange(HookCommand code, bool interrupt, bool notify, HWND window);
  void OnClipboard(const CAccessible& object, UINT message);

  void SpeakAll(const CAccessible& object);
  void SpeakToCaret(const CAccessible& object);
  void SpeakFromCaret(const CAccessible& object);
  void SpeakLineToCaret(const CAccessible& object);
  void SpeakLineFromCaret(const CAccessible& object);

  // Whether GetLineBounds counts the lines before the position for `number` (a walk over them in a long text).
  enum class LineNumber { kCounted, kNotCounted };
  static LineBounds GetLineBounds(const CWideString& text, int position, LineNumber number = LineNumber::kCounted);
  // The window's text as the reader keeps it: carriage-return line-feed pairs of a rich edit become one
  // carriage return, and a text that ended with such a pair gets one more carriage return.
  static CWideString NormaliseRichText(const CWideString& text);
  // The window text of the object's field as the reader keeps it: stars for a password field, normalised in
  // a rich edit.
  CWideString WindowText(const CAccessible& object) const;
  // Whether the object's field hides its text: EM_GETPASSWORDCHAR non-zero or the object protected.
  static bool IsPasswordField(const CAccessible& object);

  // The state the edit observer reads and steers.
  const CWideString& GetText() const { return text_; }
  void SetText(CWideString text) { ReplaceText(std::move(text)); }
  int GetSelectionStart() const { return start_; }
  int GetSelectionEnd() const { return end_; }
  int GetCaret() const { return caret_; }
  int GetSelectionLength() const { return selectionLength_; }
  int GetPreviousStart() const { return previousStart_; }
  // Moves selection start, end and caret by `delta`, keeping the old values as the previous ones.
  void MoveSelection(int delta);
  bool IsSelecting() const { return selecting_; }
  void SetSelecting(bool selecting) { selecting_ = selecting; }
  bool IsRichEdit() const { return rich_; }
  void SetRichEdit(bool rich) { rich_ = rich; }
  bool HasRichClipboard() const { return richClipboard_; }
  void ClearRichClipboard() { richClipboard_ = false; }
  bool HasInputMethodResult() const { return inputMethodResult_; }
  void SetInputMethodResult(bool set) { inputMethodResult_ = set; }
  int GetSkipCount() const { return skip_; }

  // The character at `i`, 0 outside the text.
  char16_t At(int i) const { return i >= 0 && i < text_.GetLength() ? text_[i] : u'\0'; }

 private:
  static bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
  // Speaks a piece of the text: code 35 for one character, else 28.
  void SpeakPiece(const CWideString& piece, bool interrupt, bool notify, HWND window);
  void SpeakText(const CWideString& text, int code, bool interrupt, bool notify = false, HWND window = nullptr);
  void SpeakStringId(unsigned id, bool interrupt, bool notify = false, HWND window = nullptr);
  // Every change of the text goes through here: a remembered text that is the text itself is kept as the
  // previous one.
  void ReplaceText(CWideString text);
  // Makes `spare_` the text.
  void TakeSpare();
  // An edit control's text is the value of its object: read into `spare_` from the window, straight into the
  // memory the reader has (the value would be copied twice on its way, and the text may be a whole document).
  // False when the object is not an edit control's own.
  bool ReadEditWindowText(const CAccessible& object);
  const CWideString& Previous() const { return previousIsText_ ? text_ : previous_; }
  // The text from `from` of `count` characters, empty when that lies outside the text.
  CWideString Piece(int from, int count) const;

  bool inputMethodResult_ = false;
  UINT lastClipboard_ = 0;
  CSpeech& speech_;
  CWideString text_;
  CWideString previous_;   // unused while `previousIsText_`
  bool previousIsText_ = false;
  CWideString spare_;  // memory for the next text read (what it holds is of no use)
  int skip_ = 0;
  bool rich_ = false;
  bool richClipboard_ = false;
  int start_ = 0;
  int end_ = 0;
  int caret_ = 0;
  bool selecting_ = false;
  int selectionLength_ = 0;
  int previousCaret_ = 0;
  int previousStart_ = 0;
  int previousEnd_ = 0;
};
