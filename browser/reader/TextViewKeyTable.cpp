// The text view's key tables: what each key of the main keyboard and of the numeric keypad does, by its
// modifiers or keypad prefix and the reading mode.
//
// Decisions:
// - In advanced table reading the keypad's 1, 3, 7, 9, Divide and the prefixed digits say 1164 unless the table
//   names a move; the NumLock and Ctrl columns keep their commands.
#include "browser/reader/PageReader.h"
#include "browser/reader/TextViewKeyTable.h"
#include "win/keys.h"
#include "zelres/StringIds.h"

namespace zelora::reader {
namespace {

// Placeholders of a table cell's unit, resolved by the reading mode.
constexpr int kUnitOfArrows = -1;   // the unit of the reading mode
constexpr int kUnitDescribed = -2;  // the same; in mode 3 the character, described

constexpr KeyCommand Cmd(KeyAct act, int a = 0, int b = 0) { return KeyCommand{act, a, b, false, false, false}; }
constexpr KeyCommand J(int direction, int unit) { return Cmd(KeyAct::kJump, direction, unit); }
constexpr KeyCommand T(int move, int span = -1) { return Cmd(KeyAct::kTable, move, span); }
constexpr KeyCommand R(int edge, int move) { return Cmd(KeyAct::kRoam, edge, move); }
constexpr KeyCommand Sel(KeyCommand c) { return c.select = true, c; }
constexpr KeyCommand SelCur(KeyCommand c) { return c.select = true, c.selectCurrent = true, c; }
constexpr KeyCommand Keep(KeyCommand c) { return c.keepStarted = true, c; }
constexpr KeyCommand kErr = Cmd(KeyAct::kError);

// One cell per reading-mode group: advanced table reading (8), caret mode (1), every other mode.
struct ModeCell {
  KeyCommand table, caret, other;
};
constexpr ModeCell All(KeyCommand c) { return ModeCell{c, c, c}; }
constexpr ModeCell M(KeyCommand table, KeyCommand caret, KeyCommand other) { return ModeCell{table, caret, other}; }

struct MainRow {
  UINT key;
  ModeCell cells[4];  // plain, Shift, Ctrl, Ctrl+Shift
};

constexpr MainRow kMainRows[] = {
    {VK_RIGHT,
     {M(T(DAXNAV_ATR_RIGHT), J(DAXNAV_NEXT, kUnitOfArrows), J(DAXNAV_NEXT, kUnitOfArrows)),
      M(T(DAXNAV_ATR_SPANRIGHT), Keep(SelCur(J(DAXNAV_NEXT, DAXUNIT_CHARACTER))), kErr),
      M(R(DAXNAV_ATR_EDGERIGHT, DAXNAV_ATR_RIGHT), Keep(J(DAXNAV_NEXT, DAXUNIT_WORD)), J(DAXNAV_NEXT, DAXUNIT_WORD)),
      M(kErr, Keep(SelCur(J(DAXNAV_NEXT, DAXUNIT_WORD))), SelCur(J(DAXNAV_NEXT, DAXUNIT_WORD)))}},
    {VK_LEFT,
     {M(T(DAXNAV_ATR_LEFT), Keep(J(DAXNAV_PREVIOUS, kUnitOfArrows)), J(DAXNAV_PREVIOUS, kUnitOfArrows)),
      M(T(DAXNAV_ATR_SPANLEFT), Keep(Sel(J(DAXNAV_PREVIOUS, DAXUNIT_CHARACTER))), kErr),
      M(R(DAXNAV_ATR_EDGELEFT, DAXNAV_ATR_LEFT), Keep(J(DAXNAV_PREVIOUS, DAXUNIT_WORD)),
        J(DAXNAV_PREVIOUS, DAXUNIT_WORD)),
      M(R(DAXNAV_ATR_EDGELEFT, DAXNAV_ATR_LEFT), Keep(Sel(J(DAXNAV_PREVIOUS, DAXUNIT_WORD))),
        Sel(J(DAXNAV_PREVIOUS, DAXUNIT_WORD)))}},
    {VK_DOWN,
     {M(T(DAXNAV_ATR_DOWN), Cmd(KeyAct::kNextLine), J(DAXNAV_CURRENT, kUnitDescribed)),
      M(T(DAXNAV_ATR_SPANDOWN), Sel(Cmd(KeyAct::kNextLine)), kErr),
      M(R(DAXNAV_ATR_EDGEDOWN, DAXNAV_ATR_DOWN), J(DAXNAV_NEXT, DAXUNIT_BLOCK), J(DAXNAV_NEXT, DAXUNIT_BLOCK)),
      M(T(DAXNAV_ATR_SPANDOWN), Sel(Cmd(KeyAct::kNextLine)), kErr)}},
    {VK_UP,
     {M(T(DAXNAV_ATR_UP), Cmd(KeyAct::kPreviousLine), kErr),
      M(T(DAXNAV_ATR_SPANUP), Sel(Cmd(KeyAct::kPreviousLine)), kErr),
      M(R(DAXNAV_ATR_EDGEUP, DAXNAV_ATR_UP), J(DAXNAV_PREVIOUS, DAXUNIT_BLOCK), J(DAXNAV_PREVIOUS, DAXUNIT_BLOCK)),
      M(T(DAXNAV_ATR_SPANUP), Sel(Cmd(KeyAct::kPreviousLine)), kErr)}},
    {VK_HOME,
     {M(T(DAXNAV_ATR_EDGELEFT), Cmd(KeyAct::kFirstWord), J(DAXNAV_FIRST, kUnitOfArrows)),
      M(Sel(T(DAXNAV_ATR_EDGELEFT)), Sel(Cmd(KeyAct::kFirstWord)), Sel(J(DAXNAV_FIRST, kUnitOfArrows))),
      M(T(DAXNAV_ATR_FIRST), J(DAXNAV_FIRST, DAXUNIT_ITEM), J(DAXNAV_FIRST, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_FIRST)), Sel(J(DAXNAV_FIRST, DAXUNIT_ITEM)), Sel(J(DAXNAV_FIRST, DAXUNIT_ITEM)))}},
    {VK_END,
     {M(T(DAXNAV_ATR_EDGERIGHT), Cmd(KeyAct::kLastWord), J(DAXNAV_LAST, kUnitOfArrows)),
      M(Sel(T(DAXNAV_ATR_EDGERIGHT)), Sel(Cmd(KeyAct::kLastWord)), Sel(J(DAXNAV_LAST, kUnitOfArrows))),
      M(T(DAXNAV_ATR_LAST), J(DAXNAV_LAST, DAXUNIT_ITEM), J(DAXNAV_LAST, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_LAST)), Sel(J(DAXNAV_LAST, DAXUNIT_ITEM)), Sel(J(DAXNAV_LAST, DAXUNIT_ITEM)))}},
    {VK_NEXT,
     {M(T(DAXNAV_ATR_EDGEDOWN), J(DAXNAV_NEXT10, DAXUNIT_ITEM), J(DAXNAV_NEXT10, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_EDGEDOWN)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM))),
      M(T(DAXNAV_ATR_EDGEDOWN), J(DAXNAV_NEXT10, DAXUNIT_ITEM), J(DAXNAV_NEXT10, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_EDGEDOWN)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM)), Sel(J(DAXNAV_NEXT10, DAXUNIT_ITEM)))}},
    {VK_PRIOR,
     {M(T(DAXNAV_ATR_EDGEUP), J(DAXNAV_PREV10, DAXUNIT_ITEM), J(DAXNAV_PREV10, DAXUNIT_ITEM)),
      M(Sel(T(DAXNAV_ATR_EDGEUP)), Sel(J(DAXNAV_PREV10, DAXUNIT_ITEM)), Sel(J(DAXNAV_PREV10, DAXUNIT_ITEM))),
      M(kErr, Cmd(KeyAct::kUndoJump), Cmd(KeyAct::kUndoJump)),
      M(kErr, Cmd(KeyAct::kUndoJump), Cmd(KeyAct::kUndoJump))}},
    {VK_TAB,
     {All(J(DAXNAV_NEXT, DAXUNIT_LINK)), All(J(DAXNAV_PREVIOUS, DAXUNIT_LINK)),
      All(Cmd(KeyAct::kFrame, DAXNAV_NEXT)), All(Cmd(KeyAct::kFrame, DAXNAV_PREVIOUS))}},
    {VK_SPACE,
     {All(Cmd(KeyAct::kRead)), All(Cmd(KeyAct::kReadWhileHeld)),
      M(Cmd(KeyAct::kRoamCurrent), Cmd(KeyAct::kNothing), Cmd(KeyAct::kNothing)), All(kErr)}},
    {VK_RETURN,
     {All(Cmd(KeyAct::kActivate)), All(Cmd(KeyAct::kEventMenu)), All(Cmd(KeyAct::kActivate, 0, 1)),
      All(Cmd(KeyAct::kEventMenu))}},
    {VK_F1, {All(Cmd(KeyAct::kHelp)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone))}},
    {VK_F2, {All(Cmd(KeyAct::kHelp)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone)), All(Cmd(KeyAct::kNone))}},
};

// Keypad: one cell per column (Decimal, Add, Enter, NumLock held, Ctrl, plain) for advanced table reading and
// one for every other mode.
struct KeypadCell {
  KeyCommand table, other;
};
constexpr KeypadCell Both(KeyCommand c) { return KeypadCell{c, c}; }
constexpr KeypadCell K(KeyCommand table, KeyCommand other) { return KeypadCell{table, other}; }
constexpr KeyCommand Say(int id) { return Cmd(KeyAct::kSpeak, id); }
constexpr KeyCommand Frame(int id) { return Cmd(KeyAct::kCommand, id); }
constexpr KeyCommand History(HistoryStep step) { return Cmd(KeyAct::kHistory, static_cast<int>(step)); }
constexpr KeyCommand kNotHere = Say(StringId::kNotAvailableHere);

struct KeypadRow {
  KeypadKey key;
  KeypadCell cells[6];
};

constexpr KeypadKey Digit(int n) { return static_cast<KeypadKey>(n); }

const KeypadRow kKeypadRows[] = {
    {Digit(7),
     {K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_FORMCONTROL)), K(kNotHere, Cmd(KeyAct::kJumpWordEdge, DAXNAV_FIRST)),
      K(kNotHere, Cmd(KeyAct::kStepWord, DAXNAV_PREVIOUS)), Both(History(HistoryStep::kLast)), Both(Frame(910)),
      K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kStepWord, DAXNAV_PREVIOUS))}},
    {Digit(8),
     {K(kNotHere, J(DAXNAV_CURRENT, DAXUNIT_FORMCONTROL)), K(T(DAXNAV_ATR_EDGEUP, 0), Cmd(KeyAct::kToggleWordMode)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGEUP, DAXNAV_ATR_UP), Cmd(KeyAct::kKeypad8First)),
      Both(History(HistoryStep::kSpeakSelected)), Both(Frame(911)), K(T(DAXNAV_ATR_UP, 0), Cmd(KeyAct::kKeypad8))}},
    {Digit(9),
     {K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_FORMCONTROL)), K(kNotHere, Cmd(KeyAct::kJumpWordEdge, DAXNAV_LAST)),
      K(kNotHere, Cmd(KeyAct::kStepWord, DAXNAV_NEXT)), Both(History(HistoryStep::kFirst)),
      K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kStepWord, DAXNAV_NEXT)),
      K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kStepWord, DAXNAV_NEXT))}},
    {Digit(4),
     {K(kNotHere, J(DAXNAV_PREV10, DAXUNIT_ITEM)), K(T(DAXNAV_ATR_EDGELEFT, 2), Cmd(KeyAct::kJumpAndRead)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGELEFT, DAXNAV_ATR_LEFT), Frame(931)), Both(kNotHere),
      Both(Frame(907)), K(T(DAXNAV_ATR_LEFT, 2), J(DAXNAV_PREVIOUS, DAXUNIT_ITEM))}},
    {Digit(5),
     {K(kNotHere, Cmd(KeyAct::kSummary)), K(kNotHere, Cmd(KeyAct::kWhereAmI)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_CURRENT, DAXNAV_ATR_CURRENT), Frame(930)),
      Both(Cmd(KeyAct::kPageTitle)), Both(Frame(908)), K(T(DAXNAV_ATR_CURRENT), Cmd(KeyAct::kKeypad5))}},
    {Digit(6),
     {K(kNotHere, J(DAXNAV_NEXT10, DAXUNIT_ITEM)), K(T(DAXNAV_ATR_EDGERIGHT, 3), J(DAXNAV_LAST, DAXUNIT_ITEM)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGERIGHT, DAXNAV_ATR_RIGHT), Frame(929)), Both(kNotHere),
      Both(Frame(909)), K(T(DAXNAV_ATR_RIGHT, 3), J(DAXNAV_NEXT, DAXUNIT_ITEM))}},
    {Digit(1),
     {K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_HEADING)), K(kNotHere, J(DAXNAV_FIRST, DAXUNIT_LINK)),
      K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_LINK)), Both(kNotHere), Both(Frame(904)),
      K(kNotHere, J(DAXNAV_PREVIOUS, DAXUNIT_LINK))}},
    {Digit(2),
     {K(kNotHere, J(DAXNAV_CURRENT, DAXUNIT_HEADING)), K(T(DAXNAV_ATR_EDGEDOWN, 1), Cmd(KeyAct::kActivate)),
      K(Cmd(KeyAct::kRoamIfHeld, DAXNAV_ATR_EDGEDOWN, DAXNAV_ATR_DOWN), Cmd(KeyAct::kKeypad2First)),
      Both(kNotHere), Both(Frame(905)), K(T(DAXNAV_ATR_DOWN, 1), Cmd(KeyAct::kKeypad2))}},
    {Digit(3),
     {K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_HEADING)), K(kNotHere, J(DAXNAV_LAST, DAXUNIT_LINK)),
      K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_LINK)), Both(kNotHere), Both(Frame(906)),
      K(kNotHere, J(DAXNAV_NEXT, DAXUNIT_LINK))}},
    {Digit(0),
     {K(kNotHere, Cmd(KeyAct::kNextFrameKeypad)), K(kNotHere, Cmd(KeyAct::kReadWhileHeld)),
      K(kNotHere, Cmd(KeyAct::kRead)), Both(kNotHere), Both(Frame(892)),
      K(Cmd(KeyAct::kTableSpan), Cmd(KeyAct::kRead))}},
    {KeypadKey::kDecimal,
     {Both(Cmd(KeyAct::kDecimalPrefix)), K(kNotHere, Cmd(KeyAct::kOpenLocation)), Both(kNotHere),
      Both(Cmd(KeyAct::kDecimalPrefix)), Both(Cmd(KeyAct::kVoiceLanguage)), Both(Cmd(KeyAct::kDecimalPrefix))}},
    {KeypadKey::kAdd,
     {Both(Cmd(KeyAct::kStoreForm)), Both(Cmd(KeyAct::kAddPrefix)), Both(Cmd(KeyAct::kAddPrefix)),
      Both(Cmd(KeyAct::kAddPrefix)), Both(Cmd(KeyAct::kAddPrefix)), Both(Cmd(KeyAct::kAddPrefix))}},
    {KeypadKey::kMultiply,
     {Both(J(DAXNAV_NEXT, DAXUNIT_TABLE)), Both(Frame(896)),
      K(Cmd(KeyAct::kLeaveTable), Cmd(KeyAct::kTableModeOn)), Both(History(HistoryStep::kPrevious)),
      K(Cmd(KeyAct::kLeaveTable), Cmd(KeyAct::kSettingsMenu)),
      K(Cmd(KeyAct::kLeaveTable), Cmd(KeyAct::kSettingsMenu))}},
    {KeypadKey::kDivide,
     {K(kNotHere, J(DAXNAV_CURRENT, DAXUNIT_TABLE)), K(kNotHere, Cmd(KeyAct::kNavigateHelp, 1)),
      K(kNotHere, Cmd(KeyAct::kNavigateHelp, 0)), Both(History(HistoryStep::kNext)),
      K(kNotHere, Cmd(KeyAct::kNavigateHelp, 0)), K(kNotHere, Cmd(KeyAct::kNavigateHelp, 0))}},
    {KeypadKey::kSubtract,
     {Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites)),
      Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites)), Both(Cmd(KeyAct::kFavorites))}},
    {KeypadKey::kEnter,
     {Both(Cmd(KeyAct::kElementInfo)), Both(Frame(835)), Both(Cmd(KeyAct::kEnterPrefix)),
      Both(Cmd(KeyAct::kCloseArm)), Both(Cmd(KeyAct::kEnterPrefix)), Both(Cmd(KeyAct::kEnterPrefix))}},
};

// The keypad's navigation keys as they come with Num Lock off, and the digit each stands for.
struct KeypadNavigation {
  UINT key;
  KeypadKey as;
};
constexpr KeypadNavigation kKeypadNavigation[] = {
    {VK_INSERT, Digit(0)}, {VK_END, Digit(1)},   {VK_DOWN, Digit(2)},  {VK_NEXT, Digit(3)},
    {VK_LEFT, Digit(4)},   {VK_CLEAR, Digit(5)}, {VK_RIGHT, Digit(6)}, {VK_HOME, Digit(7)},
    {VK_UP, Digit(8)},     {VK_PRIOR, Digit(9)}, {VK_DELETE, KeypadKey::kDecimal},
};

}  // namespace

DAXUNIT ArrowUnitForMode(int mode) { return CPageReader::UnitForReadingMode(mode); }

KeyCommand MainKeyCommand(UINT key, MainColumn column, int mode) {
  for (const MainRow& row : kMainRows) {
    if (row.key != key) continue;
    const ModeCell& cell = row.cells[static_cast<int>(column)];
    KeyCommand c = mode == 8 ? cell.table : mode == 1 ? cell.caret : cell.other;
    if (c.act == KeyAct::kJump) {
      if (c.b == kUnitOfArrows) {
        c.b = ArrowUnitForMode(mode);
      } else if (c.b == kUnitDescribed) {
        c.b = ArrowUnitForMode(mode);
        if (mode == 3) c.act = KeyAct::kJumpDescribe;
      }
    }
    return c;
  }
  return KeyCommand{};
}

KeyCommand KeypadKeyCommand(KeypadKey key, KeypadColumn column, int mode) {
  for (const KeypadRow& row : kKeypadRows) {
    if (row.key != key) continue;
    const KeypadCell& cell = row.cells[static_cast<int>(column)];
    return mode == 8 ? cell.table : cell.other;
  }
  return KeyCommand{};
}

bool KeypadKeyOf(UINT key, bool extended, KeypadKey* out) {
  KeypadKey k;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    k = Digit(static_cast<int>(key - VK_NUMPAD0));
  } else if (key == VK_DECIMAL) {
    k = KeypadKey::kDecimal;
  } else if (key == VK_ADD) {
    k = KeypadKey::kAdd;
  } else if (key == VK_SUBTRACT) {
    k = KeypadKey::kSubtract;
  } else if (key == VK_MULTIPLY) {
    k = KeypadKey::kMultiply;
  } else if (key == VK_DIVIDE) {
    k = KeypadKey::kDivide;
  } else if (key == VK_RETURN && extended) {
    k = KeypadKey::kEnter;
  } else {
    bool found = false;
    for (const KeypadNavigation& n : kKeypadNavigation)
      if (!extended && n.key == key) k = n.as, found = true;
    if (!found) return false;
  }
  if (out) *out = k;
  return true;
}

}  // namespace zelora::reader
