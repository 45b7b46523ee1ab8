// Text entry into a Flash movie's editable texts. Enter on a writable text hands its name to the reading
// program, which asks for the value (request 73), shows its own edit dialog and sends the confirmed text back
// (request 68). The reader types that text into the movie with Unicode key events, counts their key-ups as the
// player receives them, and then makes the player take the text by moving the focus away and back.
#include <algorithm>
#include <vector>

#include "ErrorSound.h"
#include "FlashReader.h"
#include "SharedSection.h"
#include "Speech.h"
#include "TovException.h"
#include "win/keys.h"
#include "win/time.h"
#include "win/user.h"

namespace {

// Editable texts this high or higher get the reading program's multi-line dialog.
constexpr LONG kMovieMultiLineHeight = 25;

// The text as the exchange buffer carries it: line breaks as "\r\n", in the ANSI code page. Empty with
// `fits` false when the code page cannot carry every character (the field would come back changed).
std::string MovieToExchange(const CWideString& text, bool* fits) {
  CWideString wide = text;
  wide.Replace(u"\n\r", u"\r\n");
  std::string ansi = wide.ToAnsi();
  *fits = CWideString(ansi.c_str()) == wide;
  if (!*fits) ansi.clear();
  return ansi;
}

}  // namespace

void CFlashReader::HandOverText(const CAccessible& object) {
  bool fits = false;
  std::string ansi = MovieToExchange(object.GetName(), &fits);
  if (!fits) {
    PlayErrorSound();
    return;
  }
  if (ansi.size() + 1 > TovSharedRecord::kExchangeBytes) throw CTovException(kSource, 52);
  handedOver_ = object;
  handOverOpen_ = true;
  CSpeech::PostExchange(ansi, player_, AC_TEXT_HANDOVER, 0);
}

void CFlashReader::OpenEditDialog() {
  if (!handOverOpen_ || handedOver_.IsEmpty()) return;
  // A protected field's value reads as empty: a password is never handed over.
  bool fits = false;
  std::string ansi = MovieToExchange(handedOver_.GetValue(), &fits);
  if (!fits) {
    PlayErrorSound();
    return;
  }
  if (ansi.size() + 1 > TovSharedRecord::kExchangeBytes) throw CTovException(kSource, 66);
  const int protectedBit = (handedOver_.GetState() & STATE_SYSTEM_PROTECTED) ? 1 : 0;
  const RECT where = handedOver_.GetLocation();
  if (where.bottom - where.top >= kMovieMultiLineHeight) {
    CSpeech::PostExchange(ansi, player_, AC_EDIT_MULTI, 0);
  } else {
    CSpeech::PostExchange(ansi, player_, AC_EDIT_LINE, protectedBit);
  }
}

void CFlashReader::ReturnEditedText(const CAccessible&) {
  // Only the answer to this reader's own open hand-over is typed.
  if (!handOverOpen_) return;
  handOverOpen_ = false;
  std::string ansi = CSpeech::TakeExchange();
  std::u16string text(CWideString(ansi.c_str()).view());
  std::fill(ansi.begin(), ansi.end(), '\0');
  SetFocus(player_);
  // The text goes only into the field it came from, while it is still there and writable and the player has
  // the keyboard.
  const bool writable = handedOver_.IsValid() && handedOver_.GetRole() == ROLE_SYSTEM_TEXT &&
                        (handedOver_.GetState() & (STATE_SYSTEM_READONLY | STATE_SYSTEM_UNAVAILABLE)) == 0;
  if (!writable || GetFocus() != player_ || !handedOver_.Select(SELFLAG_TAKEFOCUS)) {
    std::fill(text.begin(), text.end(), u'\0');
    PlayErrorSound();
    return;
  }
  MakeCurrent(handedOver_);
  commitPending_ = true;
  TypeText(text);
  std::fill(text.begin(), text.end(), u'\0');
}

void CFlashReader::TypeText(const std::u16string& text) {
  std::vector<INPUT> inputs;
  if (text.empty()) {
    inputs.resize(2);
    for (INPUT& input : inputs) {
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = VK_BACK;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    typedKeys_ = 1;
    backspaceSent_ = true;
  } else {
    inputs.resize(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      for (int up = 0; up < 2; ++up) {
        INPUT& input = inputs[i * 2 + static_cast<std::size_t>(up)];
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = static_cast<WORD>(text[i]);
        input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      }
    }
    typedKeys_ = static_cast<int>(text.size());
  }
  typedAt_ = zelora::win::ProcessClockMs();
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // The characters live only for the call.
  std::fill(inputs.begin(), inputs.end(), INPUT{});
  if (sent != inputs.size()) {
    ClearTyping();
    PlayErrorSound();
  }
}

void CFlashReader::OnKeyDown(int virtualKey) { lastKeyDown_ = virtualKey; }

void CFlashReader::OnKeyUp(int virtualKey) {
  if (GetTypedKeysPending() <= 0 || virtualKey != lastKeyDown_) return;
  if (--typedKeys_ == 0) Commit();
}

void CFlashReader::ClearTyping() {
  typedKeys_ = 0;
  commitPending_ = false;
  backspaceSent_ = false;
}

void CFlashReader::Commit() {
  // Done or failed, the commit is over: nothing stays pending.
  ClearTyping();
  CMsaaWalker walker = WalkerAt(current_, /*listItems=*/false);
  if (walker.FindReadable(NAVDIR_NEXT)) {
    walker.Select(SELFLAG_TAKEFOCUS);
    if (!walker.FindReadable(NAVDIR_PREVIOUS)) throw CTovException(kSource, 155);
  } else {
    walker = WalkerAt(current_, /*listItems=*/false);
    if (!walker.FindReadable(NAVDIR_PREVIOUS)) throw CTovException(kSource, 158);
    walker.Select(SELFLAG_TAKEFOCUS);
    if (!walker.FindReadable(NAVDIR_NEXT)) throw CTovException(kSource, 160);
  }
  walker.Select(SELFLAG_TAKEFOCUS);
}
