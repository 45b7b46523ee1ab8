#include "FlashReader.h"

#include <cwctype>

#include "DllInstance.h"
#include "ErrorSound.h"
#include "ResourceUtils.h"
#include "Speech.h"
#include "TovException.h"
#include "ZELRegistry.h"
#include "com/ptr.h"
#include "tovres/StringIds.h"
#include "win/display.h"
#include "win/keys.h"
#include "win/process.h"
#include "win/time.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

// Review codes of the reader base: words 5 to 7, characters 8 to 10 (previous, next, current).

// Bound of a walk over the whole movie, in readable objects.
constexpr int kMovieWalkLimit = 10000;

// The player window's visible area loses this much at its right and bottom edges (the view's scroll bars).
constexpr LONG kMovieScrollBarMargin = 20;

// The arrow keys' own scan codes, in the keystroke data of the posted keys.
constexpr LPARAM kMovieScanDown = 0x50, kMovieScanUp = 0x48;

bool MovieIsList(long role) { return role == ROLE_SYSTEM_LIST || role == ROLE_SYSTEM_COMBOBOX; }

// Pieces joined with one blank; empty pieces are left out.
void MovieAppend(CWideString& text, const CWideString& piece) {
  if (piece.IsEmpty()) return;
  if (!text.IsEmpty()) text += u" ";
  text += piece;
}

UINT MovieScrollViewMessage() {
  static const UINT message = RegisterWindowMessageW(zelora::messages::kScrollView);
  return message;
}

// Calls `visit` (child, index) for each child of `parent` until it answers false; answers the number visited.
template <class Visit>
int MovieForEachChild(const CAccessible& parent, const CAccessible& root, Visit visit) {
  CMsaaWalker walker(parent, root, /*listItems=*/true);
  if (!walker.MoveFirstChild()) return 0;
  for (int index = 0;; ++index) {
    if (index >= CMsaaWalker::kSiblingLimit) throw CTovException(CFlashReader::kSource, 61);
    if (!visit(static_cast<const CAccessible&>(walker), index)) return index + 1;
    if (!walker.MoveNextSibling()) return index + 1;
  }
}

}  // namespace

CFlashReader::CFlashReader(HWND player) : player_(player) { MovieScrollViewMessage(); }

CFlashReader::~CFlashReader() = default;

CAccessible CFlashReader::Root() const { return CAccessible(player_, OBJID_WINDOW); }

CMsaaWalker CFlashReader::WalkerAt(const CAccessible& object, bool listItems) const {
  return CMsaaWalker(object, Root(), listItems);
}

void CFlashReader::MakeCurrent(const CAccessible& object) {
  current_ = object;
  position_ = 0;
}

void CFlashReader::FocusCurrent() {
  if (current_.IsValid()) current_.Select(SELFLAG_TAKEFOCUS);
}

void CFlashReader::SpeakText(const CWideString& text, bool notify) {
  CDllInstance::The().GetSpeech().Speak(text, TEXT_AS_IS, /*interrupt=*/true, notify, notify ? player_ : nullptr);
}

// ---- Flags -------------------------------------------------------------------------------------------------

bool CFlashReader::AreUpKeysPending() const {
  return upKeys_ && zelora::win::ProcessClockMs() - arrowsSentAt_ < kPendingMs;
}

bool CFlashReader::AreDownKeysPending() const {
  return downKeys_ && zelora::win::ProcessClockMs() - arrowsSentAt_ < kPendingMs;
}

void CFlashReader::SetUpKeysPending(bool pending) {
  upKeys_ = pending;
  if (pending) arrowsSentAt_ = zelora::win::ProcessClockMs();
}

void CFlashReader::SetDownKeysPending(bool pending) {
  downKeys_ = pending;
  if (pending) arrowsSentAt_ = zelora::win::ProcessClockMs();
}

// Typed keys whose key-ups never came stop counting; the commit they were to end is given up with them.
int CFlashReader::GetTypedKeysPending() const {
  if (typedKeys_ <= 0 || zelora::win::ProcessClockMs() - typedAt_ >= kPendingMs) return 0;
  return typedKeys_;
}

bool CFlashReader::IsCommitPending() const {
  return commitPending_ && (typedKeys_ <= 0 || GetTypedKeysPending() > 0);
}

bool CFlashReader::IsBackspaceSent() const {
  return backspaceSent_ && (typedKeys_ <= 0 || GetTypedKeysPending() > 0);
}

// ---- Texts -------------------------------------------------------------------------------------------------

bool CFlashReader::MayEnterChildren(const CAccessible& object) const {
  if (!listOpen_ || openList_.IsEmpty() || object.IsEmpty()) return false;
  if (object.IsSameObject(openList_)) return true;
  return object.GetRole() == ROLE_SYSTEM_LISTITEM && object.GetParent().IsSameObject(openList_);
}

CAccessible CFlashReader::ListOf(const CAccessible& item) const {
  CAccessible parent = item.IsValid() ? item.GetParent() : CAccessible();
  if (parent.IsEmpty() || !MovieIsList(parent.GetRole())) throw CTovException(kSource, 145);
  return parent;
}

int CFlashReader::SelectedIndex(const CAccessible& list) const {
  const bool combo = list.GetRole() == ROLE_SYSTEM_COMBOBOX;
  const CWideString boxValue = combo ? list.GetValue() : CWideString();
  int selected = -1;
  MovieForEachChild(list, Root(), [&](const CAccessible& child, int index) {
    const bool hit = combo ? child.GetValue() == boxValue : (child.GetState() & STATE_SYSTEM_SELECTED) != 0;
    if (hit) selected = index;
    return !hit;
  });
  return selected;
}

// The position in the parent's child list: a simple element's child id, a full object's place among its
// siblings.
int CFlashReader::ItemIndex(const CAccessible& item) const {
  CAccessible list = ListOf(item);
  if (item.GetChildId() != CHILDID_SELF) {
    const long count = list.GetChildCount();
    const LONG id = item.GetChildId();
    if (id < 1 || id > count || id > CMsaaWalker::kSiblingLimit) throw CTovException(kSource, 170);
    return static_cast<int>(id - 1);
  }
  int found = -1;
  MovieForEachChild(list, Root(), [&](const CAccessible& child, int index) {
    if (child.GetChildId() == CHILDID_SELF && child.IsSameObject(item)) found = index;
    return found < 0;
  });
  if (found < 0) throw CTovException(kSource, 178);
  return found;
}

CWideString CFlashReader::ComposeObjectText(const CAccessible& object) {
  if (object.IsEmpty()) return CWideString();
  const long role = object.GetRole();
  if (!MovieIsList(role)) return Describe(object);
  CWideString text;
  MovieAppend(text, object.GetName());
  MovieAppend(text, object.GetDescription());
  MovieAppend(text, object.GetRoleText());
  const long count = object.GetChildCount();
  CWideString items;
  items.Format(CResourceUtils::LoadString(TovStringId::kItems).c_str(), count);
  MovieAppend(text, items);
  MovieAppend(text, CResourceUtils::LoadString(MayEnterChildren(object) ? TovStringId::kOpen : TovStringId::kClosed));
  if (count > 0) {
    CWideString selected;
    const bool combo = role == ROLE_SYSTEM_COMBOBOX;
    const CWideString boxValue = combo ? object.GetValue() : CWideString();
    MovieForEachChild(object, Root(), [&](const CAccessible& child, int) {
      if (combo && child.GetValue() == boxValue) selected = child.GetValue();
      if (!combo && (child.GetState() & STATE_SYSTEM_SELECTED)) selected = child.GetName();
      return selected.IsEmpty();
    });
    if (selected.IsEmpty()) selected = CResourceUtils::LoadString(TovStringId::kNothingSelected);
    text += u" - ";
    text += selected;
  }
  return text;
}

CWideString CFlashReader::ComposeListItemText(const CAccessible& item) {
  CAccessible list = ListOf(item);
  bool selected = false;
  CWideString text;
  if (list.GetRole() == ROLE_SYSTEM_COMBOBOX) {
    text = item.GetValue();
    selected = text == list.GetValue();
  } else {
    text = item.GetName();
    selected = (item.GetState() & STATE_SYSTEM_SELECTED) != 0;
  }
  MovieAppend(text, item.GetDescription());
  MovieAppend(text, CResourceUtils::LoadString(selected ? TovStringId::kSelected : TovStringId::kNotSelected));
  if (ItemIndex(item) == list.GetChildCount() - 1)
    MovieAppend(text, CResourceUtils::LoadString(TovStringId::kLastItem));
  return text;
}

CWideString CFlashReader::ComposeEntryText(const CAccessible& object) {
  return object.GetRole() == ROLE_SYSTEM_LISTITEM ? ComposeListItemText(object) : ComposeObjectText(object);
}

void CFlashReader::SpeakAfterMove(const CAccessible& object, Direction direction, bool startedInList) {
  if (object.GetRole() == ROLE_SYSTEM_LISTITEM) {
    SpeakListItem(object);
    return;
  }
  if (direction == kNext || (direction == kPrevious && startedInList)) listOpen_ = false;
  SpeakObject(object);
}

// ---- Moves -------------------------------------------------------------------------------------------------

void CFlashReader::MoveAndRead(const CAccessible& object, Direction direction, bool noScroll) {
  bool found = false;
  bool startedInList = false;
  CMsaaWalker walker;
  if (object.IsValid()) {
    walker = WalkerAt(object, listOpen_);
    startedInList = MovieIsList(object.GetRole());
    found = direction == kStay || walker.FindReadable(direction == kPrevious ? NAVDIR_PREVIOUS : NAVDIR_NEXT);
  }
  if (!found) {
    if (direction != kStay) SpeakString(direction == kPrevious ? TovStringId::kTop : TovStringId::kBottom);
    return;
  }
  MakeCurrent(walker);
  SpeakAfterMove(current_, direction, startedInList);
  if (!noScroll) PointMouse();
  if (direction != kStay) FocusCurrent();
}

bool CFlashReader::IsOfKind(const CAccessible& object, Kind kind) {
  switch (kind) {
    case kAnyObject:
      return true;
    case kControl:
      return IsControl(object);
    case kFormControl:
      return IsFormControl(object);
  }
  throw CTovException(kSource, 262);
}

void CFlashReader::MoveToKind(const CAccessible& object, Direction direction, Kind kind) {
  CMsaaWalker walker = WalkerAt(object, listOpen_);
  const bool startedInList = listOpen_ && object.GetRole() != ROLE_SYSTEM_LISTITEM;
  bool found = false;
  if (direction == kStay) {
    if (!IsOfKind(object, kind)) {
      PlayErrorSound();
      return;
    }
    found = true;
  } else {
    const long navigation = direction == kPrevious ? NAVDIR_PREVIOUS : NAVDIR_NEXT;
    for (int steps = 0; !found; ++steps) {
      if (steps >= kMovieWalkLimit) throw CTovException(kSource, 280);
      if (!walker.FindReadable(navigation)) break;
      found = IsOfKind(walker, kind);
    }
  }
  if (!found) {
    SpeakString(direction == kPrevious ? TovStringId::kTop : TovStringId::kBottom);
  } else {
    MakeCurrent(walker);
    PointMouse();
    SpeakAfterMove(current_, direction, startedInList);
  }
  FocusCurrent();
}

void CFlashReader::MoveToControl(const CAccessible& object, Direction direction) {
  MoveToKind(object, direction, kControl);
}

void CFlashReader::MoveToFormControl(const CAccessible& object, Direction direction) {
  MoveToKind(object, direction, kFormControl);
}

void CFlashReader::ReadFirstOrLast(const CAccessible&, Kind kind, bool last) {
  CMsaaWalker walker(Root(), Root(), /*listItems=*/false);
  bool found = last ? walker.MoveToLastReadable() : walker.MoveToFirstReadable();
  for (int steps = 0; found && !IsOfKind(walker, kind); ++steps) {
    if (steps >= kMovieWalkLimit) throw CTovException(kSource, 312);
    found = walker.FindReadable(last ? NAVDIR_PREVIOUS : NAVDIR_NEXT);
  }
  CWideString text = found ? ComposeObjectText(walker) : CWideString();
  if (text.IsEmpty()) {
    PlayErrorSound();
    return;
  }
  MakeCurrent(walker);
  FocusCurrent();
  PointMouse();
  SpeakText(text);
}

void CFlashReader::MoveToOtherKind(bool forward) {
  CMsaaWalker walker = WalkerAt(current_, /*listItems=*/false);
  const bool control = IsControl(current_);
  for (int steps = 0;; ++steps) {
    if (steps >= kMovieWalkLimit) throw CTovException(kSource, 331);
    if (!current_.IsValid() || !walker.FindReadable(forward ? NAVDIR_NEXT : NAVDIR_PREVIOUS)) {
      PlayErrorSound();
      return;
    }
    if (IsControl(walker) != control) break;
  }
  MakeCurrent(walker);
  FocusCurrent();
  PointMouse();
  SpeakObject(current_);
}

void CFlashReader::MoveToListEnd(bool last) {
  CMsaaWalker walker = WalkerAt(current_, /*listItems=*/true);
  if (current_.GetRole() == ROLE_SYSTEM_LISTITEM && !walker.MoveToParent()) throw CTovException(kSource, 346);
  if (last && !walker.MoveLastChild()) throw CTovException(kSource, 347);
  MakeCurrent(walker);
}

void CFlashReader::ReadWordOrCharacter(Direction direction, Unit unit) {
  if (unit != kWord && unit != kCharacter) throw CTovException(kSource, 352);
  const CAccessible former = current_;
  CMsaaWalker walker = WalkerAt(current_, listOpen_);
  bool moved = false;
  if (unit == kCharacter) {
    const HookCommand step = direction == kPrevious ? HookCommand::kPreviousCharacter
                             : direction == kNext   ? HookCommand::kNextCharacter
                                                    : HookCommand::kDescribeCharacter;
    moved = SpeakDescription(walker, step, direction == kStay);
  } else {
    const HookCommand step = direction == kPrevious ? HookCommand::kPreviousWord
                             : direction == kNext   ? HookCommand::kNextWord
                                                    : HookCommand::kCurrentWord;
    moved = SpeakDescription2(walker, step);
  }
  if (!moved) return;
  if (listOpen_) {
    const bool nowItem = current_.GetRole() == ROLE_SYSTEM_LISTITEM;
    const bool wasItem = former.IsValid() && former.GetRole() == ROLE_SYSTEM_LISTITEM;
    if ((direction == kNext && !nowItem) || (direction == kPrevious && !nowItem && !wasItem)) listOpen_ = false;
  }
  FocusCurrent();
}

namespace {

// The value's first or last word: up to its first white space, or after its last.
CWideString MovieWordOf(const CWideString& value, bool last) {
  const int length = value.GetLength();
  if (last) {
    int start = length;
    while (start > 0 && !std::iswspace(static_cast<wint_t>(value[start - 1]))) --start;
    return value.Mid(start, length - start);
  }
  int end = 0;
  while (end < length && !std::iswspace(static_cast<wint_t>(value[end]))) ++end;
  return value.Left(end);
}

// The value's first or last character, a surrogate pair kept whole.
CWideString MovieCharacterOf(const CWideString& value, bool last) {
  const int length = value.GetLength();
  if (length == 0) return CWideString();
  if (last) {
    const bool pair = length >= 2 && value[length - 1] >= 0xDC00 && value[length - 1] <= 0xDFFF &&
                      value[length - 2] >= 0xD800 && value[length - 2] <= 0xDBFF;
    return value.Mid(length - (pair ? 2 : 1), pair ? 2 : 1);
  }
  const bool pair = length >= 2 && value[0] >= 0xD800 && value[0] <= 0xDBFF && value[1] >= 0xDC00 &&
                    value[1] <= 0xDFFF;
  return value.Left(pair ? 2 : 1);
}

}  // namespace

// The current object's value; a password field's is a run of stars as long as it, so its words and characters
// are stars and never its own.
CWideString CFlashReader::CurrentValueOrStars() const {
  if (!current_.IsValid()) return CWideString();
  if (current_.GetState() & STATE_SYSTEM_PROTECTED) {
    return CWideString(std::u16string(static_cast<size_t>(current_.GetValueLength()), u'*'));
  }
  return current_.GetValue();
}

void CFlashReader::ReadFirstWord() { Speak(MovieWordOf(CurrentValueOrStars(), /*last=*/false)); }

void CFlashReader::ReadLastWord() { Speak(MovieWordOf(CurrentValueOrStars(), /*last=*/true)); }

void CFlashReader::ReadFirstCharacter() { Speak(MovieCharacterOf(CurrentValueOrStars(), /*last=*/false), TEXT_SINGLE_CHAR); }

void CFlashReader::ReadLastCharacter() { Speak(MovieCharacterOf(CurrentValueOrStars(), /*last=*/true), TEXT_SINGLE_CHAR); }

// ---- Activation ---------------------------------------------------------------------------------------------

void CFlashReader::PostArrowKeys(int count, bool down) {
  const WPARAM key = down ? VK_DOWN : VK_UP;
  const LPARAM data = 1 | ((down ? kMovieScanDown : kMovieScanUp) << 16);
  const LPARAM upData = data | static_cast<LPARAM>(0xC0000000u);
  if (down) {
    SetDownKeysPending(/*pending=*/true);
  } else {
    SetUpKeysPending(/*pending=*/true);
  }
  for (int i = 0; i < count; ++i) {
    PostMessageW(player_, WM_KEYDOWN, key, data);
    PostMessageW(player_, WM_KEYUP, key, upData);
  }
}

void CFlashReader::Activate(const CAccessible& object) {
  upKeys_ = downKeys_ = false;
  MakeCurrent(object);
  PointMouse();
  SetFocus(player_);
  const long role = current_.GetRole();
  if (role == ROLE_SYSTEM_LISTITEM) {
    ListOf(current_).Select(SELFLAG_TAKEFOCUS);
  } else {
    FocusCurrent();
  }
  if (MovieIsList(role)) {
    listOpen_ = current_.IsSameObject(openList_) ? !listOpen_ : true;
    openList_ = current_;
    SpeakString(listOpen_ ? TovStringId::kOpen : TovStringId::kClosed);
  } else if (role == ROLE_SYSTEM_LISTITEM) {
    const int distance = ItemIndex(current_) - SelectedIndex(ListOf(current_));
    if (distance == 0) {
      MoveAndRead(current_, kStay, /*noScroll=*/false);
    } else {
      PostArrowKeys(distance > 0 ? distance : -distance, distance > 0);
    }
  } else if (role == ROLE_SYSTEM_TEXT) {
    listOpen_ = false;
    if (current_.GetState() & STATE_SYSTEM_READONLY) {
      PlayErrorSound();
    } else {
      HandOverText(current_);
    }
  } else {
    listOpen_ = false;
    // An action the object refuses is not read as done.
    if (FAILED(current_.GetIAccessible()->accDoDefaultAction(zelora::com::ComVariant(current_.GetChildId())))) {
      PlayErrorSound();
      return;
    }
    MoveAndRead(current_, kStay, /*noScroll=*/false);
  }
}

// ---- Links list ---------------------------------------------------------------------------------------------

template <class Visit>
void CFlashReader::WalkMovie(Visit visit) const {
  CMsaaWalker walker(Root(), Root(), /*listItems=*/true);
  if (!walker.MoveToFirstReadable()) return;
  for (int steps = 0;; ++steps) {
    if (steps >= kMovieWalkLimit) throw CTovException(kSource, 468);
    if (!visit(static_cast<const CAccessible&>(walker))) return;
    walker.SetFlags(MayEnterChildren(walker));
    if (!walker.FindReadable(NAVDIR_NEXT)) return;
  }
}

CWideString CFlashReader::GetObjectText(const CAccessible&, int* initialIndex) {
  CWideString text;
  int line = 0, atCurrent = -1, after = -1, before = -1;
  bool seenCurrent = false;
  WalkMovie([&](const CAccessible& object) {
    const bool isCurrent = current_.IsValid() && object.IsSameObject(current_);
    if (isCurrent) seenCurrent = true;
    if (!IsControl(object)) return true;
    text += ComposeEntryText(object);
    text += u"\r\n";
    if (isCurrent) {
      atCurrent = line;
    } else if (seenCurrent) {
      if (after < 0) after = line;
    } else {
      before = line;
    }
    ++line;
    return true;
  });
  if (initialIndex) {
    *initialIndex = atCurrent >= 0 ? atCurrent : after >= 0 ? after : (seenCurrent && before >= 0) ? before : 0;
  }
  return text;
}

void CFlashReader::DoLinkRequest(const CAccessible&, HookCommand code, int line) {
  CAccessible target;
  int number = 0;
  WalkMovie([&](const CAccessible& object) {
    if (!IsControl(object)) return true;
    if (number++ == line) target = object;
    return target.IsEmpty();
  });
  if (target.IsEmpty()) return;
  if (code == HookCommand::kLinkActivate) {
    Activate(target);
    return;
  }
  if (code != HookCommand::kLinkMoveTo) return;
  if (!MayEnterChildren(target)) listOpen_ = false;
  MakeCurrent(target);
  PointMouse();
  SetFocus(player_);
  FocusCurrent();
  if (current_.GetRole() == ROLE_SYSTEM_LISTITEM) {
    SpeakListItem(current_);
  } else {
    SpeakObject(current_);
  }
}

// ---- Continuous reading, selection, description ---------------------------------------------------------------

bool CFlashReader::ReadChainStep(const CAccessible& object, bool stay) {
  bool found = false;
  CMsaaWalker walker;
  if (object.IsValid()) {
    walker = WalkerAt(object, /*listItems=*/false);
    found = stay || walker.FindReadable(NAVDIR_NEXT);
  }
  if (found) {
    MakeCurrent(walker);
    SpeakText(ComposeObjectText(current_), /*notify=*/true);
  } else {
    SpeakString(TovStringId::kBottom);
  }
  PointMouse();
  FocusCurrent();
  return found;
}

bool CFlashReader::IsCurrentItemSelected() {
  CAccessible parent = current_.IsValid() ? current_.GetParent() : CAccessible();
  if (parent.IsEmpty()) throw CTovException(kSource, 561);
  switch (parent.GetRole()) {
    case ROLE_SYSTEM_COMBOBOX:
      return current_.GetValue() == parent.GetValue();
    case ROLE_SYSTEM_LIST:
      return (current_.GetState() & STATE_SYSTEM_SELECTED) != 0;
    default:
      throw CTovException(kSource, 567);
  }
}

void CFlashReader::SpeakObjectDescription(const CAccessible& object) {
  CWideString description = object.IsValid() ? object.GetDescription() : CWideString();
  if (description.IsEmpty()) {
    SpeakString(TovStringId::kBlank);
  } else {
    SpeakText(description);
  }
}

// ---- View and pointer ---------------------------------------------------------------------------------------

POINT CFlashReader::TargetPoint(const CAccessible& object) const {
  RECT where = object.GetLocation();
  if (object.GetRole() == ROLE_SYSTEM_TEXT) return POINT{where.left - 5, where.top + 5};
  return POINT{where.left + 1, where.top + 1};
}

bool CFlashReader::ScrollIntoView(const CAccessible& object) {
  HWND parent = GetParent(player_);
  RECT client{};
  if (!parent || !GetClientRect(parent, &client)) throw CTovException(kSource, 590);
  POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
  if (!ClientToScreen(parent, &topLeft) || !ClientToScreen(parent, &bottomRight)) throw CTovException(kSource, 592);
  bottomRight.x -= kMovieScrollBarMargin;
  bottomRight.y -= kMovieScrollBarMargin;
  const POINT target = TargetPoint(object);
  const LONG dx = target.x < topLeft.x || target.x >= bottomRight.x ? target.x - (topLeft.x + bottomRight.x) / 2 : 0;
  const LONG dy = target.y < topLeft.y || target.y >= bottomRight.y ? target.y - (topLeft.y + bottomRight.y) / 2 : 0;
  scrollPending_ = false;
  if (!dx && !dy) return false;
  // The browser's view is four windows above the player; a view of another process is not told to scroll.
  HWND view = player_;
  for (int i = 0; i < 4 && view; ++i) view = GetParent(view);
  DWORD process = 0;
  if (!view || !GetWindowThreadProcessId(view, &process) || process != GetCurrentProcessId()) return false;
  PostMessageW(view, MovieScrollViewMessage(), static_cast<WPARAM>(static_cast<LONG_PTR>(dx)),
               static_cast<LPARAM>(dy));
  scrollPending_ = true;
  return true;
}

void CFlashReader::PointMouse() {
  if (current_.IsEmpty()) return;
  if (!scrollPending_ && ScrollIntoView(current_)) return;
  CAccessible placed = current_;
  if (current_.GetRole() == ROLE_SYSTEM_LISTITEM) {
    placed = current_.GetParent();
    if (placed.IsEmpty()) throw CTovException(kSource, 620);
  }
  if (scrollPending_ || !current_.IsSameObject(lastPointed_)) {
    lastPointed_ = current_;
    const POINT target = TargetPoint(placed);
    SetCursorPos(target.x, target.y);
  }
  scrollPending_ = false;
}

// ---- Survey -------------------------------------------------------------------------------------------------

void CFlashReader::SurveyMovie() {
  CZELRegistry::SetBool86(false);
  CZELRegistry::SetBool87(false);
  CMsaaWalker walker(Root(), Root(), /*listItems=*/false);
  const bool found = walker.MoveToFirstReadable();
  MakeCurrent(found ? static_cast<const CAccessible&>(walker) : Root());
  for (int steps = 0; found; ++steps) {
    if (steps >= kMovieWalkLimit) break;
    if (IsControl(walker)) {
      CZELRegistry::SetBool86(true);
      if (!walker.IsLink()) {
        CZELRegistry::SetBool87(true);
        break;
      }
    }
    if (!walker.FindReadable(NAVDIR_NEXT)) break;
  }
  CZELRegistry::SetBool88(true);
}
