// The main keyboard's commands of the text view that take more than a jump: reading, moving in an open selection
// list, undoing a jump, the next frame, activating the element at the reading position and the menu of its page
// events.
//
// Decisions:
// - In a selection list that shows its options, Down and Up move to the next and previous option as Right and Left
//   do, whatever the reading mode's unit (caret mode and table reading keep their own moves): a list is gone through
//   with the arrows as every list box is.
// - The event menu's choice goes to this view's own frame, which may not be the thread's main window.
#include <iterator>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/TextView.h"
#include "browser/reader/TextViewKeyConstants.h"
#include "com/com.h"
#include "speech_services/settings/Settings.h"
#include "win/menus.h"
#include "win/user.h"
#include "zelora/messages.h"
#include "zelres/StringIds.h"

namespace {

// The event menu: mask bits and text of each item, in the menu's order, which is that of the page-event
// commands.
struct KeyEventMenuItem {
  LONG mask;
  UINT text;
};
constexpr KeyEventMenuItem kKeysEventMenuItems[] = {
    {0x0C | 0x10, StringId::kEventMouseClick}, {0x20, StringId::kEventDoubleClick},
    {0x400, StringId::kEventMouseOver},       {0x200, StringId::kEventMouseMove},
    {0x800, StringId::kEventMouseOut},        {0x01 | 0x02, StringId::kEventFocusBlur},
    {0x100 | 0x40 | 0x80, StringId::kEventKeyPress},
};
static_assert(std::size(kKeysEventMenuItems) == std::size(zelora::messages::kPageEventCommands));
constexpr LONG kKeysEventsActivateable = 1052;
constexpr LONG kKeysEventsMouseBits = 0x1C;

}  // namespace

void CTextView::LeaveObjectModeByKey() {
  const HWND object = frame_->LeaveObjectMode();
  if (HWND reader = FindWindowA(nullptr, "Varnook"))
    PostMessageA(reader, RegisterWindowMessageW(zelora::messages::kExitObject), reinterpret_cast<WPARAM>(object), 0);
  frame_->ActivateTextView();
  if (m_hWnd) SetFocus();
  settings_->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 0);
  frame_->SetReadingMode(settings_->GetInt(IntSetting::kDefaultReadingMode) == 1 ? 1 : 0);
  KeyJump(DAXNAV_CURRENT, DAXUNIT_ITEM, /*describe=*/false);
}

void CTextView::ReadKey(UINT repeat, int mode) {
  if (repeat > 1 && !shiftDown_) repeatGuard_ = 1;
  if (mode == kKeysModeTable) {
    KeyTableMove(DAXNAV_ATR_CURRENT);
    return;
  }
  if (repeatGuard_) return;
  readingStarted_ = 1;
  if (wasSpeaking_) {
    if (spaceReading_) {
      cursor_->Stop();
      settings_->SetBool(BoolSetting::kSpaceReading, 1);
    }
    ReadFrom(PLAY_FROM_NEXTITEM);
  } else {
    ReadFrom(PLAY_FROM_POR);
  }
}

void CTextView::ReadWhileHeld(int mode) {
  if (mode == kKeysModeTable) {
    KeyTableMove(DAXNAV_ATR_CURRENT);
    return;
  }
  if (spaceReading_) return;
  spaceReading_ = 1;
  readingStarted_ = 1;
  settings_->SetBool(BoolSetting::kSpaceReading, 1);
  ReadFrom(PLAY_FROM_POR);
}

bool CTextView::MoveInOpenList(UINT key, int mode) {
  if (mode == kKeysModeCaret || mode == kKeysModeTable || !pageReader_->IsInOpenList(cursor_->GetPosition()))
    return false;
  readingStarted_ = 0;
  KeyJump(key == VK_DOWN ? DAXNAV_NEXT : DAXNAV_PREVIOUS, DAXUNIT_ITEM, /*describe=*/false);
  return true;
}

bool CTextView::CloseOpenList(int mode) {
  if (mode == kKeysModeCaret || mode == kKeysModeTable || !pageReader_->IsInOpenList(cursor_->GetPosition()))
    return false;
  readingStarted_ = 0;
  pageReader_->CloseOpenList();
  return true;
}

void CTextView::UndoJumpKey() {
  const HRESULT hr = browser_->MovePorToUndoJump();
  cursor_->ResetPositions();
  if (SUCCEEDED(hr)) {
    KeyJump(DAXNAV_CURRENT, DAXUNIT_ITEM, /*describe=*/false);
    return;
  }
  const int error = pageReader_->LastError();
  if (error == DAXERR_InATRMode)
    announcer_->SpeakAndShow(KeyResText(StringId::kNotAvailableHere), /*flush=*/true);
  else if (error == DAXERR_EmptyJumpHistory)
    announcer_->SpeakAndShow(KeyResText(StringId::kNoJumpToUndo), /*flush=*/true);
}

void CTextView::NextFrameKey(int direction) {
  LONG documents = 0;
  if (FAILED(browser_->get_NumberOfDocuments(&documents)) || documents <= 1) {
    PlayErrorSound();
    return;
  }
  // From the frame being read, which reading on may have left behind the component's current one.
  pageReader_->SyncPosition();
  if (FAILED(browser_->NextFrame(static_cast<DAXNAVDIRECTION>(direction)))) return;
  cursor_->Stop();
  zelora::com::ComPtr<IDispatch> summary;
  if (FAILED(browser_->get_QuickSummary(summary.Out()))) summary.Reset();
  const CPageSummary page(summary.Get());
  if (page.Frames > 1) {
    LONG frame = 0;
    browser_->get_CurrentFrame(&frame);
    // The frame reached is named by its own document's title, not the frameset page's.
    CString title = CPageSummary::OfCurrentDocument(browser_).Title;
    title.Trim();
    if (title.IsEmpty()) title = KeyResText(StringId::kUntitled);
    const std::string text = FormatResText(LoadResString(StringId::kFrameOf),
                                           {std::to_string(frame + 1), std::to_string(page.Frames)}) +
                             " " + title.Str();
    announcer_->SpeakAndShow(CString(text), /*flush=*/false);
  }
  if (settings_->GetBool(BoolSetting::kReadOnLoad)) {
    browser_->ResetPOR(DAXNAV_FIRST);
    pageReader_->PlayFrom(PLAY_FROM_POR, /*noSync=*/true);
    readingStarted_ = 1;
  }
}

void CTextView::ActivateKey(bool withCtrl) {
  browser_->put_ActivateableJSEvents(kKeysEventsActivateable);
  zelora::com::ComPtr<IDaxNode> node;
  if (IDispatch* at = cursor_->GetPosition().GetNode()) {  // GetNode adds a reference
    at->QueryInterface(IID_IDaxNode, reinterpret_cast<void**>(node.Out()));
    at->Release();
  }
  const int result = pageReader_->EditFormField(node.Get(), withCtrl);
  browser_->put_ActivateableJSEvents(kKeysEventsActivateable);
  if (result == 0) {
    readingStarted_ = 0;
    return;
  }
  ShowEventMenu();
}

void CTextView::ShowEventMenu() {
  LONG mask = 0;
  const HRESULT hr = browser_->CollectEventHandlers(&mask);
  int items = 0;
  if (SUCCEEDED(hr) && mask != 0) {
    if (mask & kKeysEventsMouseBits) browser_->put_ActivateableJSEvents(kKeysEventsActivateable);
    if (!contextMenu_.GetSafeHmenu()) contextMenu_.CreatePopupMenu();
    while (contextMenu_.GetMenuItemCount() > 0) contextMenu_.DeleteMenu(0, MF_BYPOSITION);
    for (size_t i = 0; i < std::size(kKeysEventMenuItems); ++i) {
      const KeyEventMenuItem& item = kKeysEventMenuItems[i];
      if (!(mask & item.mask)) continue;
      const UINT command = RegisterWindowMessageW(zelora::messages::kPageEventCommands[i]);
      contextMenu_.AppendMenu(MF_STRING, command, LoadResString(item.text).c_str());
      ++items;
    }
  }
  if (items > 0) {
    announcer_->SpeakAndShow(KeyResText(StringId::kEventsMenuTitle), /*flush=*/true);
    keepSpeaking_ = 1;
    RECT frame{};
    if (frame_) frame_->GetWindowRect(&frame);
    CWnd* main = AfxGetMainWnd();
    eventMenuOpen_ = 1;
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        contextMenu_.GetSafeHmenu(), TPM_LEFTBUTTON | TPM_RETURNCMD, (frame.left + frame.right) / 2,
        (frame.top + frame.bottom) / 2, 0, main ? main->GetSafeHwnd() : m_hWnd, nullptr));
    eventMenuOpen_ = 0;
    if (chosen) FrameCommand(chosen);
  } else if (SUCCEEDED(hr) || shiftDown_) {
    announcer_->SpeakStatus(KeyResText(StringId::kNoEvents), /*flush=*/true);
  }
  readingStarted_ = 0;
}

