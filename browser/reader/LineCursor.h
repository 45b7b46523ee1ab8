// CLineCursor: the reading cursor. It holds the page's current line list and the reading position in it and
// fans both out to its observers (the speech output manager, the graphics view, the text view). Moves by
// character and by word are done here on the lines' multibyte text; every other move is the component's.
//
// Decisions:
// - SetLines of a list without lines empties the position (current and anchor) and still hands the list on.
// - AppendLines before the cursor has any list acts as SetLines.
// - Under a double-byte code page (932, 936, 949, 950) a byte of a line's character chain (a character the
//   text could not hold, written as one byte) is one character in every step, even when that byte value is
//   a lead byte of the code page.
// - The blank a page has between two lines without a line of its own (a packet marked BlankBefore, as in
//   "<b>red</b> <i>fox</i>") is a place of its own for moves by character: at offset CNodePosition::kBlankBefore
//   of the line after it, narrowed to start kBlankBefore and length 1, and said as a blank is. It is there only
//   where the text view shows that blank: not before the list's first line with text, not before a line that
//   begins an item, and not where the text before or the line itself already has a blank at that place. Moves by
//   word and the other character moves take it as the end of the line before it, as a blank inside a line ends
//   the word before it.
// - ReleaseDocument deletes the list, forgets it and tells the text view, which must not show it any more.
// - The cursor owns its list and every list given to it: before one goes (replaced, appended or released) every
//   observer is told (ReleaseLines), and an observer removed is told about the current one. The cursor's own
//   destruction tells nobody (its observers may be gone): an observer that holds the list is removed first.
#pragma once

#include <string>
#include <vector>

#include "browser/reader/ReaderPorts.h"
#include "dax/com/OrvDaxLib.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineListOutput.h"
#include "speech_services/lines/NodePosition.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CLineCursor : public ILineListOutput {
 public:
  // MoveTo flags.
  static constexpr int kNoNotify = 0x1;  // do not tell the observers
  static constexpr int kNoCheck = 0x2;   // do not check that the node belongs to a line of the list

  CLineCursor() = default;
  ~CLineCursor() override;
  CLineCursor(const CLineCursor&) = delete;
  CLineCursor& operator=(const CLineCursor&) = delete;

  // ILineListOutput. SetLines takes the list over as the current list; AppendLines hands the list to the
  // observers, then moves its lines into the current list and deletes it; Stop aborts the component's work
  // and stops every observer; SetPosition is MoveTo (position, 0).
  void SetLines(CLineList* lines) override;
  void AppendLines(CLineList* lines) override;
  void Stop() override;
  void SetPosition(CNodePosition position) override;
  virtual void MoveTo(const CNodePosition& position, int flags);

  // The text view, through which the cursor reaches the settings and the component; builds the wide word
  // separators from STRING 0.
  void SetTextView(IReaderTextView* view);
  void AddObserver(ILineListOutput* output);
  // Drops an observer (every entry of it); the cursor no longer reaches it.
  void RemoveObserver(ILineListOutput* output);
  // SetLines, then the position given, locked against moves from outside (a search hit).
  void SetDocumentPosition(CLineList* lines, const CNodePosition& position);
  // A move by character or word inside the lines; false when the cursor cannot do it (the caller then asks
  // the component).
  bool Move(DAXNAVDIRECTION direction, DAXUNIT unit);

  CNodePosition GetPosition() const { return current_; }
  void ResetPositions();
  void ReleaseDocument();
  // Every observer's SetLines with the current list, when there is one.
  void NotifyObservers();

  CLineList* GetLines() const { return list_; }
  bool IsLocked() const { return lock_; }

 private:
  struct Step;
  // Tells every observer that the list goes, then deletes it.
  void DeleteList(CLineList* lines);
  bool IsSeparator(int line, int p) const;
  int CharSize(int line, int p) const;
  // The first byte of the code unit that ends at byte `last` (a surrogate pair's, a double-byte character's), and
  // of the whole character that holds it (with the marks that belong to the character before them).
  int UnitStart(int line, int last) const;
  int CharStart(int line, int last) const;
  // The chain's character at a byte of a page line (0 and *units 0 when none).
  char32_t ChainChar(int line, int p, int* units) const;
  bool InChain(int line, int p) const;
  int TextLength(int line) const;
  bool HasBlankBefore(int line) const;
  bool CharEnd(Step& s) const;
  bool NextChar(Step& s) const;
  bool PrevChar(Step& s) const;
  bool CurrentWord(Step& s) const;
  bool NextWord(Step& s) const;
  bool PrevWord(Step& s) const;
  bool IsLastChar(const Step& s) const;

  CLineList* list_ = nullptr;
  CNodePosition current_;
  CNodePosition anchor_;
  std::vector<ILineListOutput*> observers_;
  IReaderTextView* view_ = nullptr;
  bool lock_ = false;
  std::u16string wideSeparators_;
  std::string separators_;  // STRING 0 as read at the start of the move
};

ZELORA_API_END
