// The bridge of one AT-SPI application: each of its top-level windows becomes a window of the layer
// ("#32770" for dialogs and message boxes) with the top-level's title and extents, whose client object is the
// AT-SPI object; AT-SPI events become the layer's WinEvents. The focus lives in a child window, as a control of
// the platform has its own: the focused text in an "Edit" answering WM_GETTEXT, EM_GETSEL and
// EM_GETPASSWORDCHAR as the layer's edit controls do (TextMirror.h), with a caret object (AtspiCaret.h), and
// for a spin button with its arrows ("msctls_updown32") at its right; the focused list (a table's rows, a list's items) in a window of
// its own, the focus event naming its item; any other focused control in a window whose object it is.
// A top-level the program never told of (Qt tells only of activations) is mirrored when the focus comes into it,
// and one it has left without telling is let go. A new dialog is shown only once its focus is known (or a
// moment has passed), so that it is read once, with its focused control, as a dialog is when it opens.
//
// The focused text is taken whole from the application once, when it takes the focus, and then kept by the
// insertions and deletions the application reports. The application may have changed the text between telling
// of a change and answering for its text, so a text just taken is checked once the events have quietened: its
// length is asked, and when no change was told before the answer came, the two must agree, or the text is
// taken again.
#pragma once

#include <atspi/atspi.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>
#include <sys/types.h>

#include "AtspiChildren.h"
#include "SenderRules.h"
#include "TextMirror.h"
#include "com/ptr.h"
#include "msaa/accessible.h"

namespace zelora::msaa::atspi {

class AtspiBridge {
 public:
  // Child ids of a top-level's client object above this name objects that events spoke of.
  static constexpr LONG kFirstEventChild = 0x10000;

  explicit AtspiBridge(AtspiAccessible* application);
  ~AtspiBridge();
  AtspiBridge(const AtspiBridge&) = delete;
  AtspiBridge& operator=(const AtspiBridge&) = delete;

  // Mirrors the application's top-levels and starts listening to its events.
  void Start();

  // The object an event child id names (a new reference), or null.
  AtspiAccessible* EventObject(LONG id);
  // The IAccessible of an AT-SPI object shown in `hwnd` (a new reference), one per object. A mirrored
  // top-level is its window's client object, and the object a focus window stands for lives in that window,
  // whatever `hwnd` says, so that a walk up or across the tree meets the objects the windows give.
  IAccessible* ObjectFor(HWND hwnd, AtspiAccessible* object);
  // The object that has the focus in the top-level mirrored by `hwnd` (a new reference), or null.
  IAccessible* FocusObject(HWND hwnd);
  // The state bits of an object of the given role. They are asked of the application once in a round: what the
  // bridge does for one event or one batch of its queue, which asks again and again (so is the selection of
  // the focused text). Those of the focused text are kept from round to round, from the time it takes the
  // focus until the application tells of a change of its states: every key would otherwise ask them again.
  LONG StateOf(AtspiAccessible* object, AtspiRole role);
  // Begins a round.
  void NewRound() {
    states_.clear();
    selections_.clear();
    for (auto& [top, m] : mirrors_) m.takenForRound = false;
  }
  // The text of the focused text `object` as its edit window shows it; null when the bridge keeps none.
  const std::u16string* FieldText(AtspiAccessible* object);
  // Whether the mirror holds the focus for the object (a combo box whose button the toolkit focused).
  bool HoldsFocus(AtspiAccessible* object) const;
  // The focused row (or item) of a list that has the focus, or -1.
  int FocusedRow(AtspiAccessible* list) const;
  // Whether the items of the focused list are checked and unchecked by the user: Qt does not say an item can be,
  // only that it is checked, so a list is known to hold such items once one of them is seen checked.
  bool ChecksItems(AtspiAccessible* list) const;
  // The children of the program's containers as the mirror shows them.
  AtspiChildren& Children() { return children_; }
  // Whether the application still has a window mirrored.
  bool HasWindows() const { return !mirrors_.empty(); }
  // Tells which window of the display has the input focus (0 when unknown). A top-level deactivated while
  // that window stays the same (another client grabbing the keyboard, as the desktop reader's reading mode
  // does) has not lost its focus: when it comes back to the object that had it, no focus event is raised.
  void SetFocusWindowProbe(std::function<unsigned long()> focusWindow) { focusWindow_ = std::move(focusWindow); }
  // Tells whether the display's input focus is in one of the application's windows, and is told when the
  // application comes to have it or loses it (the events a key brings about are heard only meanwhile).
  void SetFocusInApplicationProbe(std::function<bool()> probe) { focusInApplication_ = std::move(probe); }
  void SetActivityListener(std::function<void(bool active)> listener) { activity_ = std::move(listener); }
  // Told of each key going down in the application (a virtual key): a key that moves the caret is followed by
  // the application's word of the move, and a move it keeps to itself (GTK tells none for Ctrl+Home in a text
  // it filled itself) is told for it a moment later; a key that comes before then has the caret asked afresh.
  void KeyGoesDown(unsigned vk);

  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  // How far the text kept of the focused text can be trusted.
  enum class Content { kNone, kUnchecked, kChecked };

  // The classes of the mirror's windows.
  static constexpr char16_t kWindowClass[] = u"ZelAtspiWindow";
  static constexpr char16_t kDialogClass[] = u"#32770";
  static constexpr char16_t kEditClass[] = u"Edit";
  static constexpr char16_t kUpDownClass[] = u"msctls_updown32";
  static constexpr char16_t kControlClass[] = u"ZelAtspiControl";
  static constexpr char16_t kListClass[] = u"ZelAtspiList";

  struct Mirror {
    HWND hwnd = nullptr;
    AtspiAccessible* top = nullptr;  // referenced
    com::ComPtr<IAccessible> client;
    HWND edit = nullptr;
    AtspiAccessible* text = nullptr;  // the focused text the edit stands for, referenced
    bool editForSpin = false;  // the edit stands for a spin button (or a combo box's field), `upDown` at its right
    HWND upDown = nullptr;
    HWND holder = nullptr;            // the window of the focused control that is neither a text nor a list
    AtspiAccessible* held = nullptr;  // the control it stands for, referenced
    HWND list = nullptr;              // the window of the focused list, made anew each time the focus comes in
    AtspiAccessible* listed = nullptr;  // the list (a table, a list of items) it stands for, referenced
    int row = -1;                       // its focused row or item
    // The states of the focused row whose changes the program does not tell (`rowWatched`, 0 when none: a Qt
    // tree's row expanded or collapsed, a Qt list's item checked), as they were last told.
    LONG rowWatched = 0;
    LONG rowExpansion = 0;
    bool checkItems = false;  // `listed` holds items the user checks (ChecksItems)
    AtspiAccessible* focusTarget = nullptr;  // which of text, held and listed the focus is on (no reference)
    AtspiAccessible* focus = nullptr;  // what the program says has the focus, referenced
    unsigned long deactivatedAt = 0;   // the display's input focus when the top-level was deactivated
    bool focusHeld = false;            // `focus` has not lost the focus since it was told it
    // `focus` (or `focusTarget`) lost the focus and nothing has taken it since: Qt takes it from a tab's page and
    // gives it back as Ctrl+Tab goes to the next tab.
    bool focusLeft = false;
    bool password = false;             // `text` is a password's
    TextMirror content;                // the text of `text`, unless `state` is kNone
    Content state = Content::kNone;
    int askedLength = -1;  // the application's answer for the length, while a check waits
    int changesSinceAsked = 0;
    int retakes = 0;  // texts taken again for a failed check since the last that passed
    bool takenForRound = false;  // `content` holds the text taken in this round, none being kept
    // The caret of `text` as its last move told it (the application's position; -1: not known), and whether it
    // is known to have no selection: the edit's selection is then known without asking the application.
    int caret = -1;
    bool noSelection = false;
    // Where the caret was when the last key that moves it went down (-1: not known), and whether a move of it
    // was told since: a move the application keeps to itself is told by the bridge (TellUntoldCaret).
    int caretAtKey = -1;
    bool caretTold = true;
    // The application told a change of the selection of `text` and no move of its caret since (GTK's file
    // chooser taking the completion of a path with Tab only lets go of its selection).
    bool selectionUntold = false;
    LONG textState = 0;  // the states of `text`, when `textStateKnown`
    bool textStateKnown = false;
    bool shown = true;                 // false while a new dialog waits for its focus to be shown
    guint showLater = 0;               // the source that shows it when its focus does not come or has settled
    gint64 heldSince = 0;              // when it began to wait
  };

  static void OnEvent(AtspiEvent* event, void* self);
  static gboolean TellSpinChange(gpointer self);
  // A moment after a label told a new text: its change is told (kRenamedLabelMs in AtspiBridge.cpp).
  static gboolean TellRenamedLabels(gpointer self);
  // The focused text emptied and not filled again at once: its change is told.
  static gboolean TellEmptied(gpointer self);
  // A moment after a key that moves the caret: the caret of the focused text is asked, and when it is not where
  // it was and the application told no move, the move is told as the application's own would be.
  static gboolean TellUntoldCaret(gpointer self);
  // A moment after a change of the selection of the focused text that came without a move of its caret: the
  // change is told as a move of the caret, as an edit control's selection set anew is.
  static gboolean TellUntoldSelection(gpointer self);
  // A moment after Left or Right in a tree that tells no expanding of its rows, or Space on a list's item that
  // tells no checking: when the focused row's watched states are no longer as they were, its change is told as
  // the program's own would be; looked at again a few times, later each time, while the program has not yet done
  // the key.
  static gboolean TellUntoldExpansion(gpointer self);
  void LookForExpansion();
  void Handle(const AtspiEvent& event);
  // Whether the display's input focus is in a window of another application. The window a window manager's
  // switcher leaves is given the focus back for a moment as the switcher ends its grab of the keyboard, and the
  // program tells of its activation and focus when the next window may have the focus already: what it tells
  // then is over, and is not read.
  bool FocusElsewhere();
  // Whether the focus is in the field of the combo box (a text held as the focused text).
  bool HoldsFieldOf(AtspiAccessible* combo);
  // Whether a top-level is the window of a menu alone (GTK's lists of combo boxes and its context menus).
  static bool IsMenuWindow(AtspiAccessible* top);
  // An object shown: a menu that pops up by itself (a context menu) is told popping up, before Down comes to its
  // first item. Qt tells of it by nothing else, and focuses none of its items until then.
  void PoppedUp(AtspiAccessible* object);
  // An object hidden: a menu that popped up by itself closing without giving the focus to anything is followed, a
  // moment later, by the control it was opened from being read again (TellMenuClosed).
  void HiddenAway(AtspiAccessible* object);
  static gboolean TellMenuClosed(gpointer self);
  void ForgetPopped();
  void FocusGone(Mirror& m);
  bool IsOurs(AtspiAccessible* object);
  Mirror* MirrorOf(AtspiAccessible* object);
  // The top-level of an object (a new reference), or null: walked up to once, then kept until the focus moves
  // or a top-level comes or goes. Each step of the walk is a call into the program.
  AtspiAccessible* KeptTopOf(AtspiAccessible* object);
  void ForgetTops();
  Mirror* MirrorOfWindow(HWND hwnd);
  // The mirror whose focus is on the object (told from the mirrors alone), or null.
  Mirror* MirrorHolding(AtspiAccessible* object);
  // Where a top-level mirrored as the bridge starts stands: in front, or behind another application's window.
  enum class Standing { kMaybeInFront, kBehind };
  // Mirrors a top-level; a dialog's mirror waits hidden for its focus when `waitForFocus`. A top-level `kBehind`
  // is not brought in front, and a dialog's mirror waits hidden, without end, for its focus.
  Mirror* AddTop(AtspiAccessible* top, bool waitForFocus, Standing standing = Standing::kMaybeInFront);
  void RemoveTop(AtspiAccessible* top);
  // The mirror of the object's top-level, mirroring it when the program never told of it.
  Mirror* MirrorOrAdd(AtspiAccessible* object);
  // Lets go of the mirrors, other than `kept`, whose top-level the program has closed without telling.
  void Prune(const Mirror* kept);
  void Show(Mirror& m);
  // Shows a waiting dialog once its focus has stayed put for a moment.
  void ShowSoon(Mirror& m);
  // Shows the focus windows of a shown top-level.
  void Reveal(Mirror& m);
  static gboolean ShowLater(gpointer top);
  // The focus (AtspiFocus.cpp): moved to the object, read as the control it belongs to.
  void Focus(Mirror& m, AtspiAccessible* object);
  // Whether the focus comes to the cell of a table (whose cells take the focus one by one) along the row the
  // focus was in: the cell is then read alone, its row having been read, as a child of the table's window.
  bool IsAlongRow(const Mirror& m, AtspiAccessible* table, AtspiAccessible* cell);
  void HoldText(Mirror& m, AtspiAccessible* text);
  void HoldList(Mirror& m, AtspiAccessible* list, int row);
  void HoldControl(Mirror& m, AtspiAccessible* control);
  // A list's item moved to: said as the focus moving to it.
  void FocusRow(Mirror& m, int row);
  // What an event of the list or table `list` names: the row of a cell, the position of an item (or -1).
  static int RowOf(AtspiAccessible* list, AtspiAccessible* part);
  static void Forget(AtspiAccessible*& object);
  LONG EventChild(AtspiAccessible* object);
  void Notify(DWORD event, AtspiAccessible* object);
  // Tells of the event as one of the row `cell` lies in, when it is a cell of the focused list's focused row;
  // false otherwise.
  bool NotifyRow(DWORD event, AtspiAccessible* cell);
  // Starts or stops hearing the events a key brings about.
  void SetActive(bool active);
  // Takes the whole text of the mirror's focused text (nothing of a password) and has it checked.
  void TakeText(Mirror& m);
  void TextChanged(Mirror& m, const AtspiEvent& e, bool inserted);
  void ScheduleCheck();
  // One quiet moment of the checks; false when none is left to make.
  bool CheckTexts();
  // Whether `content` holds the text of `text` in the edit's form: kept, or else taken for this round (once,
  // however often it is asked in the round).
  bool HasContent(Mirror& m);
  // The edit's position of an application's character position in the mirror's text.
  DWORD EditOffset(const Mirror& m, gint character) const;

  AtspiAccessible* application_;
  AtspiEventListener* listener_ = nullptr;
  SenderRules rules_;  // the bus hands over the application's signals alone
  std::map<AtspiAccessible*, Mirror> mirrors_;  // by top-level
  // The top-levels of objects that told of a change without having the focus (a scroll bar whose value follows
  // the typing), keys and values referenced.
  std::map<AtspiAccessible*, AtspiAccessible*> tops_;
  std::map<AtspiAccessible*, com::ComPtr<IAccessible>> objects_;
  std::map<LONG, AtspiAccessible*> eventObjects_;  // referenced
  std::map<AtspiAccessible*, LONG> eventIds_;
  std::deque<LONG> eventOrder_;
  LONG nextEventChild_ = kFirstEventChild;
  std::function<unsigned long()> focusWindow_;
  std::function<bool()> focusInApplication_;
  std::function<void(bool)> activity_;
  bool active_ = false;  // the application has the input focus
  bool popupsShown_ = false;  // the application tells of a menu popping up by its being shown alone (Qt)
  std::map<AtspiAccessible*, LONG> states_;  // of this round
  std::map<AtspiAccessible*, std::pair<DWORD, DWORD>> selections_;  // of this round, in the edit's units
  guint checkSource_ = 0;
  AtspiChildren children_;
  AtspiAccessible* lastFocusTop_ = nullptr;  // the top-level the focus was last told in (compared, not held)
  guint spinChange_ = 0;                     // the source that tells of a spin button's change
  guint emptied_ = 0;                        // the source of TellEmptied
  HWND menuOpenedFrom_ = nullptr;            // the window in front when a menu's window was activated
  AtspiAccessible* openMenu_ = nullptr;      // the menu's window activated last, while it is mirrored
  guint caretCheck_ = 0;                     // the source of TellUntoldCaret
  guint selectionCheck_ = 0;                 // the source of TellUntoldSelection
  guint expansionCheck_ = 0;                 // the source of TellUntoldExpansion
  int expansionLooks_ = 0;                   // the looks it has left
  std::vector<AtspiAccessible*> renamedLabels_;  // the labels whose new text waits to be told, referenced
  guint renamedCheck_ = 0;                       // the source of TellRenamedLabels
  // The menu that popped up by itself while it shows, the top-level whose focused control it was opened from and
  // that control, referenced: the menu takes the keys, though Qt tells no focus in it until Down comes to an item,
  // and when it closes having focused nothing, Qt gives the focus back to the control without telling.
  AtspiAccessible* poppedMenu_ = nullptr;
  AtspiAccessible* poppedFromTop_ = nullptr;
  AtspiAccessible* poppedFrom_ = nullptr;
  guint menuClosed_ = 0;  // the source of TellMenuClosed
};

}  // namespace zelora::msaa::atspi
