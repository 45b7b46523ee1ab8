// Word and character review: while the reading mode is on, the reading position moves word by word and
// character by character through the text that describes the current object, and crosses into the walker's
// neighbouring readable object at either end.
#include "CharWordReader.h"
#include "HookCommand.h"
#include "MsaaWalker.h"
#include "Reader.h"
#include "Speech.h"

void CReader::TakeReviewed(const CMsaaWalker& walker, const CCharWordReader& text, int start, int end,
                           int eventCode) {
  current_ = static_cast<const CAccessible&>(walker);
  position_ = start;
  current_.MoveMouseTo(0, 0);
  Speak(text.GetText().Mid(start, end - start + 1), eventCode);
}

bool CReader::SpeakDescription(CMsaaWalker& walker, HookCommand code, bool describe) {
  CCharWordReader text(DescribeControl(walker));
  const int eventCode = describe ? TEXT_DESCRIBE_TOGGLE : TEXT_SINGLE_CHAR;
  int start = position_;
  int end = position_;
  bool taken = false;
  if (text.CharacterEnd(position_, end)) {
    if (code == HookCommand::kPreviousCharacter) taken = text.PreviousCharacter(start, end);
    if (code == HookCommand::kDescribeCharacter) taken = true;
    if (code == HookCommand::kNextCharacter) taken = text.NextCharacter(start, end);
  }
  bool moved = false;
  if (!taken) {
    if (code == HookCommand::kNextCharacter) {
      moved = walker.FindReadable(NAVDIR_NEXT);
      if (moved) {
        text = CCharWordReader(DescribeControl(walker));
        start = 0;
        taken = text.CharacterEnd(0, end);
      }
    } else {
      moved = walker.FindReadable(NAVDIR_PREVIOUS);
      if (moved) {
        text = CCharWordReader(DescribeControl(walker));
        start = end = text.GetText().GetLength();
        taken = text.PreviousCharacter(start, end);
      }
    }
  }
  if (!taken) {
    if (!moved) SpeakString(code == HookCommand::kNextCharacter ? 41 : 40);
    return moved;
  }
  TakeReviewed(walker, text, start, end, eventCode);
  return moved;
}

bool CReader::SpeakDescription2(CMsaaWalker& walker, HookCommand code) {
  CCharWordReader text(DescribeControl(walker));
  int start = position_;
  int end = position_;
  bool taken = false;
  if (text.CharacterEnd(position_, end)) {
    if (code == HookCommand::kPreviousWord) taken = text.PreviousWord(start, end);
    if (code == HookCommand::kCurrentWord) taken = text.WordAt(start, end);
    if (code == HookCommand::kNextWord) taken = text.NextWord(start, end);
  }
  bool moved = false;
  if (!taken) {
    if (code == HookCommand::kNextWord) {
      moved = walker.FindReadable(NAVDIR_NEXT);
      if (moved) {
        text = CCharWordReader(DescribeControl(walker));
        start = 0;
        if (text.CharacterEnd(0, end)) {
          taken = text.IsDelimiter(0) ? text.NextWord(start, end) : text.WordAt(start, end);
        }
      }
    } else {
      moved = walker.FindReadable(NAVDIR_PREVIOUS);
      if (moved) {
        text = CCharWordReader(DescribeControl(walker));
        start = end = text.GetText().GetLength();
        taken = text.PreviousCharacter(start, end) && text.WordAt(start, end);
      }
    }
  }
  if (!taken) {
    SpeakString(code == HookCommand::kNextWord ? 41 : 40);
    return moved;
  }
  TakeReviewed(walker, text, start, end, TEXT_AS_IS);
  return moved;
}
