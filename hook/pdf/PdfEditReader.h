// CPdfEditReader: the PDF viewer's form fields, read like an edit control while the caret stands in a writable
// text field of the page view. The caret object of the view gives the field's text (its value) and the caret's
// offset (its description). Before the viewer acts on a key it tells the edges of the text; on request it
// reads the line, the whole text or the parts before and after the caret; after the viewer moved the caret it
// speaks the character, word or line reached, or the character typed or deleted. A protected field is read as
// stars, never as its characters. One object serves one request or one caret movement.
#pragma once

#include <cstdint>

#include "Accessible.h"
#include "HookCommand.h"
#include "WideString.h"
#include "win/types.h"

class CPdfReader;

class CPdfEditReader {
 public:
  // Caret movements closer together than this are one movement.
  static constexpr std::int64_t kCaretDebounceMs = 50;

  CPdfEditReader(const CAccessible& position, CPdfReader* reader);
  CPdfEditReader(const CPdfEditReader&) = delete;
  CPdfEditReader& operator=(const CPdfEditReader&) = delete;
  virtual ~CPdfEditReader();

  // A request or key command while the caret is in a writable field; the caret is that of the object's window.
  virtual void OnRequest(const CAccessible& object, int code, LPARAM data);
  // After OnRequest: the key stands at an edge of the text, so the viewer moves no caret for it.
  bool KeyMovesNothing() const { return atEdge_; }
  // A location change of the caret object; lastCode is the reader's last request. True when it was spoken.
  bool OnCaretMoved(const CAccessible& caret, HookCommand lastCode);

  // The caret's offset as its description gives it (leading blanks skipped, digits up to the first other
  // character; none: 0).
  static int GetCaretOffset(const CAccessible& caret);
  // Forgets the process-wide caret time and remembered character (tests start from a fresh process).
  static void ResetProcessValues();

 private:
  // The caret's text (stars for a protected field) and its offset, kept inside the text.
  struct CaretText {
    CWideString text;
    int offset = 0;
  };
  static CaretText ReadCaret(const CAccessible& caret);

  void SpeakText(const CWideString& text);
  void SpeakCaretLine(const CaretText& caret);
  void SpeakCharacterAtCaret(const CaretText& caret);
  void SpeakCharacterBeforeCaret(const CaretText& caret);
  void SpeakAfterHomeOrEnd(const CaretText& caret, HookCommand code);
  HWND NotifyWindow() const;

  CAccessible position_;
  CPdfReader* reader_;
  bool atEdge_ = false;
};
