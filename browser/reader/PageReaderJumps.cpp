// CPageReader's synchronous operations: moves by unit with their spoken navigation errors, table-cell moves,
// form controls, access keys, the page summary and where-am-I, keeping the component's position in step with
// the reading cursor, and frames read as one page (BOOL 9).
//
// Decisions:
// - Before each call whose failure is read from the Error event, the last error is set to 0: an error that
//   the frame logic turned into a move to another frame then leaves 0 (nothing more is said) instead of a stale
//   code from an earlier call. Calls that cannot be turned into a frame move report -1 when they failed
//   without an Error event.
// - A first or last jump over frames whose walk ended in a later frame counts as handled in every frame it
//   passed; the over-frames bits live for one jump.
// - The access-key walk over frames and the search's walk over frames stop when a frame step fails, so a
//   frame that cannot be left never makes them go round forever.
// - The page summary over frames always gives the current frame back to the one it started in.
// - Reading on crosses from the end of one frame into the next whether frames are read as one page or not
//   (a frameset is read whole as it loads), and the end of the last frame is said as the end of the page.
//   The component reads on ahead of the speech: once it has gone on into another frame, the next bringing
//   into step finds the frame of the node read (the commands that move to another frame start from there).
#include <string>
#include <utility>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/ReaderPorts.h"
#include "com/ptr.h"
#include "html/events.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/lines/NodePosition.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/time.h"
#include "zelres/StringIds.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

// The event mask of a key event fired on the page's element.
constexpr LONG kKeyEventMask = 449;

// MoveTo flags of the reading cursor: no notice to its outputs, no check that the node is in the lines.
constexpr int kMoveQuietUnchecked = 0x3;

// The navigation-error messages: per unit, the message of "no current" (column 1) and of "no next" (column 8);
// "no previous" and "none exist" follow at +6 and +12, and the frameset messages of columns 8 to 10 at +24.
struct UnitMessages {
  int unit;
  UINT noCurrent;
  UINT noNext;
};
constexpr UnitMessages kUnitMessages[] = {
    {DAXUNIT_BLOCK, StringId::kNoCurrentBlock, StringId::kNoNextBlock},
    {DAXUNIT_HEADING, StringId::kNoCurrentHeading, StringId::kNoNextHeading},
    {DAXUNIT_ITEM, StringId::kNoCurrentItem, StringId::kNoNextItem},
    {DAXUNIT_LINK, StringId::kNoCurrentLink, StringId::kNoNextLink},
    {DAXUNIT_TABLE, StringId::kNoCurrentTable, StringId::kNoNextTable},
    {DAXUNIT_FORMCONTROL, StringId::kNoCurrentFormControl, StringId::kNoNextFormControl},
};
// Columns 2 to 7 (no current link, table, heading, form control; end and top of page) of a single page.
constexpr UINT kSharedMessages[] = {StringId::kNothingToActivate, StringId::kNoTableHere, StringId::kNoHeadingHere,
                                    StringId::kNoFormControlHere, StringId::kEndOfPage,   StringId::kTopOfPage};
constexpr UINT kFramesetOffset = 24;

bool IsFiveUnit(int unit) {
  return unit == DAXUNIT_BLOCK || unit == DAXUNIT_ITEM || unit == DAXUNIT_TABLE || unit == DAXUNIT_CHARACTER ||
         unit == DAXUNIT_WORD;
}

// The component's quick summary, or null.
ComPtr<IDispatch> QuickSummary(IDaxBrowser* browser) {
  ComPtr<IDispatch> summary;
  if (FAILED(browser->get_QuickSummary(summary.Out()))) summary.Reset();
  return summary;
}

LONG CurrentFrame(IDaxBrowser* browser) {
  LONG frame = 0;
  if (FAILED(browser->get_CurrentFrame(&frame))) frame = 0;
  return frame;
}

// A new line list of the packets a jump returned; null when the result holds no collection.
CLineList* LinesOf(IDispatch* result) {
  ComPtr<IDaxPacketCollection> packets = ComPtr<IDispatch>(result).As<IDaxPacketCollection>();
  return packets ? new CLineList(packets.Get()) : nullptr;
}

// The document summary of the component's current document, or null.
ComPtr<IDispatch> DocumentSummary(IDaxBrowser* browser) {
  ComPtr<IDispatch> document, summary;
  if (FAILED(browser->get_DaxDocument(document.Out())) || !document) return summary;
  ComPtr<IDaxDocument> doc = document.As<IDaxDocument>();
  if (!doc || FAILED(doc->get_DocumentSummary(summary.Out()))) summary.Reset();
  return summary;
}

std::string Number(long n) { return std::to_string(n); }

// The resource string of a navigation error for a unit; 0 when the table has no message of its own.
UINT NavigationErrorString(int unit, int error, bool frameset) {
  if (error < 1 || error > 10) return 0;
  if (unit == DAXUNIT_CHARACTER || unit == DAXUNIT_WORD) unit = DAXUNIT_ITEM;
  const UnitMessages* row = nullptr;
  for (const UnitMessages& m : kUnitMessages)
    if (m.unit == unit) row = &m;
  if (!row) return 0;
  if (error == 1) return row->noCurrent;
  if (frameset && error == DAXERR_NAV_EndOfPage) return StringId::kEndOfFrameOf;
  if (frameset && error == DAXERR_NAV_TopOfPage) return StringId::kTopOfFrameOf;
  if (error <= 7) return kSharedMessages[error - 2];
  return row->noNext + static_cast<UINT>(error - 8) * 6 + (frameset ? kFramesetOffset : 0);
}

}  // namespace

DAXUNIT CPageReader::UnitForReadingMode(int mode) {
  switch (mode) {
    case 1:
    case 3: return DAXUNIT_CHARACTER;
    case 2: return DAXUNIT_WORD;
    case 4: return DAXUNIT_LINK;
    case 5: return DAXUNIT_FORMCONTROL;
    case 6: return DAXUNIT_HEADING;
    case 7:
    case 8: return DAXUNIT_TABLE;
    default: return DAXUNIT_ITEM;
  }
}

// ---- Position ----

void CPageReader::SyncPosition() {
  const CNodePosition position = cursor_->GetPosition();
  ComPtr<IDispatch> node = ComPtr<IDispatch>::Adopt(position.GetNode());
  if (!node) return;
  const bool readingOn =
      readAhead_ || (settings_->GetBool(BoolSetting::kFramesAsOnePage) && textView_->IsReadingContinuously());
  if (readingOn && pageSummary_->Frames > 1) {
    // Reading on over frames, which may have taken the component on to a later frame while the speech is still
    // in this one: the frame that holds the node is found by trying each from the first.
    readAhead_ = false;
    browser_->put_CurrentFrame(0);
    for (int tries = 0; FAILED(browser_->SetPOR(node, 0)) && tries < pageSummary_->Frames; ++tries) {
      if (FAILED(browser_->NextFrame(DAXNAV_NEXT)) || CurrentFrame(browser_) < 1) break;
    }
    return;
  }
  browser_->SetPOR(node, position.GetOffsetInText());
}

bool CPageReader::SetPorInFrameOf(IDispatch* node, LONG offset) {
  if (SUCCEEDED(browser_->SetPOR(node, offset))) return true;
  // Reading on over frames may have taken the component on to a later frame than the one the node is in: the
  // frame that holds it is found by trying each from the first.
  LONG documents = 0;
  if (FAILED(browser_->get_NumberOfDocuments(&documents)) || documents <= 1) return false;
  const LONG current = CurrentFrame(browser_);
  for (LONG frame = 0; frame < documents; ++frame) {
    if (frame == current || FAILED(browser_->put_CurrentFrame(frame))) continue;
    if (SUCCEEDED(browser_->SetPOR(node, offset))) return true;
  }
  browser_->put_CurrentFrame(current);
  return false;
}

bool CPageReader::PlaceAfterChange(DAXNAVDIRECTION direction) {
  CLineList* lines = cursor_->GetLines();
  if (!lines || lines->GetCount() == 0) return false;
  ComPtr<IDispatch> gone = ComPtr<IDispatch>::Adopt(cursor_->GetPosition().GetNode());
  const int count = lines->GetCount();
  const int at = gone ? lines->FindPacket(gone.Get(), 0) : -1;
  // Backwards from the node's line first for a move on, forwards first for a move back, so that the move reads
  // what took the node's place.
  const int step = direction == DAXNAV_PREVIOUS ? 1 : -1;
  const int from = at >= 0 ? at : (step < 0 ? count : -1);
  bool placed = false;
  for (int pass = 0; pass < 2 && !placed; ++pass) {
    const int delta = pass == 0 ? step : -step;
    for (int i = from + delta; i >= 0 && i < count && !placed; i += delta) {
      auto* line = dynamic_cast<CPacketLine*>(lines->GetAt(i));
      ComPtr<IDispatch> node;
      if (!line || !line->Packet() || FAILED(line->Packet()->get_Node(node.Out())) || !node) continue;
      placed = IsInPage(node.Get()) && SUCCEEDED(browser_->SetPOR(node.Get(), 0));
    }
  }
  if (placed) cursor_->ResetPositions();
  return placed;
}

bool CPageReader::HasCursorPosition() {
  IDispatch* node = cursor_->GetPosition().GetNode();  // with a reference
  if (node) node->Release();
  return node != nullptr;
}

bool CPageReader::IsInPage(IDispatch* node) {
  ComPtr<IDaxNode> handle;
  LONG valid = 0;
  const bool quiet = std::exchange(quietChange_, true);  // a node found gone raises the change
  const bool in = node && SUCCEEDED(node->QueryInterface(IID_IDaxNode, handle.OutVoid())) &&
                  SUCCEEDED(handle->IsValid(&valid)) && valid;
  quietChange_ = quiet;
  return in;
}

void CPageReader::PlaceAtFormerPlace() {
  bool placed = false;
  for (auto it = linesOrigins_.rbegin(); it != linesOrigins_.rend() && !placed; ++it)
    placed = IsInPage(it->Get()) && SUCCEEDED(browser_->SetPOR(it->Get(), 0));
  if (!placed) fromTop_ = browser_->ResetPOR(DAXNAV_FIRST) == S_OK;
  linesOrigins_.clear();
  cursor_->ResetPositions();
}

bool CPageReader::MoveCursorToPOR(IDaxNode** node, LONG* offset) {
  if (node) *node = nullptr;
  if (offset) *offset = 0;
  cursor_->Stop();
  cursor_->ResetPositions();
  ComPtr<IDispatch> por;
  LONG at = 0;
  if (FAILED(browser_->GetPOR(por.Out(), &at))) return false;
  cursor_->MoveTo(CNodePosition(por, at, 0, 0), kMoveQuietUnchecked);
  if (node && por) por->QueryInterface(IID_IDaxNode, reinterpret_cast<void**>(node));
  if (offset) *offset = at;
  return true;
}

bool CPageReader::ResetPosition() { return browser_->ResetPOR(DAXNAV_FIRST) == S_OK; }

void CPageReader::ResetRepeat() {
  lastJumpUnit_ = 0;
  lastJumpTime_ = 0;
  repeat_ = false;
}

// ---- Jumps ----

int CPageReader::Jump(DAXNAVDIRECTION direction, DAXUNIT unit) {
  // Put at the top of a page that changed under it, and moved nowhere since: a move on reads the first unit.
  if (std::exchange(fromTop_, false) && direction == DAXNAV_NEXT && !HasCursorPosition()) direction = DAXNAV_FIRST;
  const int mode = settings_->GetInt(IntSetting::kReadingMode);
  jumpUnit_ = unit;
  flags_ &= ~kJumpBits;
  if (settings_->GetBool(BoolSetting::kFramesAsOnePage) && (direction == DAXNAV_FIRST || direction == DAXNAV_LAST) &&
      (mode == 0 || (mode >= 4 && mode <= 7) || unit == DAXUNIT_ITEM)) {
    if (ComPtr<IDispatch> summary = QuickSummary(browser_)) {
      flags_ |= direction == DAXNAV_FIRST ? kFirstOverFrames : kLastOverFrames;
      const CPageSummary s(summary.Get());
      if (s.Frames > 1) browser_->put_CurrentFrame(direction == DAXNAV_FIRST ? 0 : s.Frames - 1);
    }
  }

  // The same jump again within the repeat window: a held key; speech of its lines is throttled.
  repeat_ = direction == lastJumpDirection_ && unit == lastJumpUnit_;
  lastJumpDirection_ = direction;
  lastJumpUnit_ = unit;
  const DWORD now = GetTickCount();
  if (repeat_ && now - lastJumpTime_ < repeatWindow_ && speechManager_) speechManager_->SetThrottle(/*on=*/true);
  lastJumpTime_ = now;

  if (cursor_->Move(direction, unit)) {
    browser_->put_HighlightStyle(unit == DAXUNIT_CHARACTER ? HIGHLIGHT_CHARACTER : HIGHLIGHT_WORD);
    SyncPosition();
    return 0;
  }
  SyncPosition();
  ComPtr<IDispatch> origin;
  LONG originOffset = 0;
  if (FAILED(browser_->GetPOR(origin.Out(), &originOffset))) origin = nullptr;
  int code = 0;
  for (int tries = 0; tries < 2; ++tries) {
    lastError_ = 0;
    ComPtr<IDispatch> result;
    code = 0;
    if (SUCCEEDED(browser_->RenderJump(direction, unit, result.Out())) && result) {
      if (CLineList* lines = LinesOf(result)) {
        cursor_->SetLines(lines);
        if (IsInPage(origin.Get())) {
          if (linesOrigins_.size() == kLinesOrigins) linesOrigins_.erase(linesOrigins_.begin());
          linesOrigins_.push_back(origin);
        }
      } else {
        code = lastError_;
      }
    } else {
      code = lastError_;
    }
    if (code != DAXERR_DOMMutated || !PlaceAfterChange(direction)) break;
  }
  if (code == DAXERR_DOMMutated) PlaceAtFormerPlace();
  flags_ &= ~kJumpBits;
  if (IsNavigationError(code))
    SpeakNavigationError(code, unit);
  else
    SpeakError(code);
  return code;
}

int CPageReader::JumpByUnit(DAXNAVDIRECTION direction) {
  SyncPosition();
  lastError_ = 0;
  ComPtr<IDispatch> result;
  const HRESULT hr = browser_->RenderJump(direction, DAXUNIT_ITEM, result.Out());
  if (SUCCEEDED(hr)) {
    if (CLineList* lines = LinesOf(result)) {
      // Shown, not spoken: the speech output manager says nothing of lines of length 0.
      for (int i = 0; i < lines->GetCount(); ++i) lines->GetAt(i)->length = 0;
      cursor_->SetLines(lines);
      return 0;
    }
  }
  const int code = FAILED(hr) ? lastError_ : -1;
  if (IsNavigationError(code))
    SpeakNavigationError(code, DAXUNIT_ITEM);
  else
    SpeakError(code);
  return code;
}

int CPageReader::JumpAndShow(DAXNAVDIRECTION direction, DAXUNIT unit) {
  SyncPosition();
  lastError_ = 0;
  ComPtr<IDispatch> result;
  const HRESULT hr = browser_->RenderJump(direction, unit, result.Out());
  if (SUCCEEDED(hr)) {
    if (CLineList* lines = LinesOf(result)) {
      cursor_->SetLines(lines);
      return 0;
    }
  }
  const int code = FAILED(hr) ? lastError_ : -1;
  if (IsNavigationError(code))
    SpeakNavigationError(code, DAXUNIT_STRUCTURE);
  else
    SpeakError(code);
  return code;
}

int CPageReader::JumpTableCell(DAXNAVATRDIRECTION direction) {
  SyncPosition();
  flags_ &= ~kJumpBits;
  lastError_ = 0;
  ComPtr<IDispatch> result;
  const HRESULT hr = browser_->RenderATRJump(direction, result.Out());
  if (SUCCEEDED(hr)) {
    if (CLineList* lines = LinesOf(result)) {
      cursor_->SetLines(lines);
      return 0;
    }
  }
  const int code = lastError_ ? lastError_ : -1;
  SpeakError(code);
  return code;
}

void CPageReader::SpeakNavigationError(int error, int unit) {
  if (error == lastError_ && errorAnnounced_) return;
  const LONG frame = CurrentFrame(browser_);
  ComPtr<IDispatch> summary = QuickSummary(browser_);
  if (!summary) return;
  const int frames = CPageSummary(summary.Get()).Frames;
  const bool frameset = frames >= 2;
  const UINT id = NavigationErrorString(unit, error, frameset);
  CString text;
  if (id == 0) {
    text.FormatMessage(LoadResString(StringId::kCannotBeDoneHere).c_str());
  } else if (frameset) {
    text.FormatMessage(LoadResString(id).c_str(), Number(frame + 1), Number(frames));
  } else {
    text.FormatMessage(LoadResString(id).c_str());
  }
  if (error == lastError_) errorAnnounced_ = true;
  announcer_->SpeakStatus(text, /*flush=*/true);
}

// ---- Table reading ----

int CPageReader::SetTableReadingMode(bool on) {
  SyncPosition();
  lastError_ = 0;
  if (FAILED(browser_->put_AdvTableReadingMode(on ? 1 : 0))) return lastError_ ? lastError_ : -1;
  return 0;
}

int CPageReader::SetTableRoam(bool on) {
  lastError_ = 0;
  if (FAILED(browser_->put_AdvTableReadingRoam(on ? 1 : 0))) {
    const int code = lastError_ ? lastError_ : -1;
    SpeakError(code);
    return code;
  }
  return 0;
}

// ---- Activation and forms ----

int CPageReader::ActivateCurrent(DAXKEY_COMBO keys) {
  SyncPosition();
  lastError_ = 0;
  if (FAILED(browser_->ActivateLink(keys))) {
    if (lastError_ == DAXERR_NAV_NoCurrent) {
      SpeakString(StringId::kNothingToActivate);
      return 1;
    }
    if (lastError_ != 0) {
      const int code = lastError_;
      SpeakError(code);
      return code;
    }
  }
  ComPtr<IDispatch> por;
  LONG offset = 0;
  if (SUCCEEDED(browser_->GetPOR(por.Out(), &offset)) && por && ElementClassOf(por.As<IDaxNode>()) == ELTCLASS_SELECT) {
    // A select box: its options become the lines; an opened list is read at its chosen option.
    LONG shown = 0;
    const bool opened = SUCCEEDED(por.As<IDaxNode>()->IsAllowShowChildren(&shown)) && shown;
    const int code = opened && ShowChosenOption() ? 0 : JumpAndShow(DAXNAV_CURRENT, DAXUNIT_STRUCTURE);
    ClearPacketLists();
    return code;
  }
  return 0;
}

namespace {

// The option is read as an item of its own after the box's words, not run into them: its first line with words
// begins it.
void MarkAsItem(CLineList* option) {
  for (int i = 0; i < option->GetCount(); ++i) {
    const auto* spoken = dynamic_cast<const CPacketLine*>(option->GetAt(i));
    if (!spoken || spoken->length <= 0) continue;
    ComPtr<IDaxPacketAttributes> attributes;
    attributes.Attach(spoken->GetAttributes());
    if (attributes) attributes->put_Item(1);
    break;
  }
}

}  // namespace

bool CPageReader::ShowChosenOption() {
  // The box (the position is on it), then its first chosen option and what is read of it as an item.
  ComPtr<IDispatch> box, option, por;
  LONG offset = 0;
  if (FAILED(browser_->RenderJump(DAXNAV_CURRENT, DAXUNIT_FORMCONTROL, box.Out())) ||
      FAILED(browser_->JumpSelectOption(DAXNAV_NEXT)) || FAILED(browser_->GetPOR(por.Out(), &offset)) || !por ||
      ElementClassOf(por.As<IDaxNode>()) != ELTCLASS_OPTION ||
      FAILED(browser_->RenderJump(DAXNAV_CURRENT, DAXUNIT_ITEM, option.Out()))) {
    lastError_ = 0;
    return false;
  }
  std::unique_ptr<CLineList> lines(LinesOf(box));
  std::unique_ptr<CLineList> chosen(LinesOf(option));
  if (!lines || !chosen || chosen->GetCount() == 0) return false;
  // The reading position stays at the start of the option's first line while the list is read: the next move
  // starts from there.
  const CLineRecord* first = chosen->GetAt(0);
  const auto* line = dynamic_cast<const CPacketLine*>(first);
  ComPtr<IDispatch> node;
  if (!line || !line->Packet() || FAILED(line->Packet()->get_Node(node.Out())) || !node) node = por;
  const CNodePosition at(node.Get(), first->start, 0, 0);
  MarkAsItem(chosen.get());
  lines->Append(chosen.get());
  cursor_->SetDocumentPosition(lines.release(), at);
  return true;
}

bool CPageReader::IsInOpenList(const CNodePosition& position) {
  ComPtr<IDaxNode> node;
  if (IDispatch* at = position.GetNode()) {  // GetNode adds a reference
    at->QueryInterface(IID_IDaxNode, reinterpret_cast<void**>(node.Out()));
    at->Release();
  }
  if (!node) return false;
  // Options are lines of their own only while their list shows them; a closed list is read in its box's line.
  const ELTCLASS cls = ElementClassOf(node.Get());
  LONG shown = 0;
  return cls == ELTCLASS_OPTION ||
         (cls == ELTCLASS_SELECT && SUCCEEDED(node->IsAllowShowChildren(&shown)) && shown);
}

int CPageReader::CloseOpenList() {
  SyncPosition();
  lastError_ = 0;
  // From an option back over the chosen ones before it to the box: each step goes to the chosen option before,
  // or from the first to the box.
  ComPtr<IDispatch> list, before;
  LONG offset = 0;
  for (;;) {
    list = nullptr;
    if (FAILED(browser_->GetPOR(list.Out(), &offset)) || !list) break;
    if (ElementClassOf(list.As<IDaxNode>()) == ELTCLASS_SELECT) break;
    LONG same = 0;
    if ((before && SUCCEEDED(list.As<IDaxNode>()->IsEqual(before.Get(), &same)) && same) ||
        FAILED(browser_->JumpSelectOption(DAXNAV_PREVIOUS))) {
      list = nullptr;  // a step that did not move, or failed
      break;
    }
    before = list;
  }
  if (!list || ElementClassOf(list.As<IDaxNode>()) != ELTCLASS_SELECT) {
    const int code = lastError_ ? lastError_ : -1;
    SpeakError(code);
    return code;
  }
  // What stays chosen, read as the open list reads it; then the list closes and is read from its box.
  ComPtr<IDispatch> option, por;
  if (FAILED(browser_->JumpSelectOption(DAXNAV_NEXT)) || FAILED(browser_->GetPOR(por.Out(), &offset)) || !por ||
      ElementClassOf(por.As<IDaxNode>()) != ELTCLASS_OPTION ||
      FAILED(browser_->RenderJump(DAXNAV_CURRENT, DAXUNIT_ITEM, option.Out())))
    option = nullptr;  // nothing chosen
  lastError_ = 0;
  ComPtr<IDispatch> box;
  if (FAILED(browser_->SetPOR(list.Get(), 0)) || FAILED(list.As<IDaxNode>()->EnableShowChildren(FALSE)) ||
      FAILED(browser_->RenderJump(DAXNAV_CURRENT, DAXUNIT_FORMCONTROL, box.Out()))) {
    const int code = lastError_ ? lastError_ : -1;
    SpeakError(code);
    return code;
  }
  std::unique_ptr<CLineList> lines(LinesOf(box));
  if (!lines || lines->GetCount() == 0) return -1;
  // The reading stands on the box's first line.
  const CLineRecord* first = lines->GetAt(0);
  const auto* line = dynamic_cast<const CPacketLine*>(first);
  ComPtr<IDispatch> node;
  if (!line || !line->Packet() || FAILED(line->Packet()->get_Node(node.Out())) || !node) node = list;
  const CNodePosition at(node.Get(), first->start, 0, 0);
  if (std::unique_ptr<CLineList> chosen{option ? LinesOf(option) : nullptr}) {
    MarkAsItem(chosen.get());
    lines->Append(chosen.get());
  }
  cursor_->SetDocumentPosition(lines.release(), at);
  ClearPacketLists();
  return 0;
}

int CPageReader::EditFormField(IDaxNode* node, bool withCtrl) {
  if (!node) return 1;
  const ELTCLASS cls = ElementClassOf(node);
  LONG activateable = 0;
  if (FAILED(node->IsActivateable(DAXKEY_NONE, &activateable))) activateable = 0;
  if (cls == ELTCLASS_INPUT_Text || cls == ELTCLASS_INPUT_Password || cls == ELTCLASS_TEXTAREA) {
    if (!activateable) {
      SpeakString(StringId::kNothingToActivate);
    } else {
      LONG readOnly = 0;
      if (SUCCEEDED(node->IsReadOnly(&readOnly)) && readOnly)
        SpeakString(StringId::kFieldReadOnly);
      else
        frame_->RunFieldEntryDialog(node, settings_);
    }
  } else {
    const int code = ActivateCurrent(withCtrl ? DAXKEY_CONTROL : DAXKEY_NONE);
    if (cls != ELTCLASS_BUTTON && cls != ELTCLASS_INPUT_Button && cls != ELTCLASS_INPUT_Checkbox &&
        cls != ELTCLASS_INPUT_File && cls != ELTCLASS_INPUT_Radio && cls != ELTCLASS_INPUT_Reset &&
        cls != ELTCLASS_OPTION)
      return code;
  }
  LONG renderable = 0;
  if (SUCCEEDED(node->IsRenderable(&renderable)) && renderable) {
    // The control is read again in its new state.
    cursor_->ReleaseDocument();
    return Jump(DAXNAV_CURRENT, UnitForReadingMode(settings_->GetInt(IntSetting::kReadingMode)));
  }
  // The page changed under the node: the position goes to the node's former place.
  SpeakError(DAXERR_DOMMutated);
  cursor_->ResetPositions();
  ComPtr<IDispatch> ordinal;
  if (SUCCEEDED(node->CreateNodeOrdinal(ordinal.Out())) && ordinal) browser_->SetPORFromOrdinal(ordinal);
  return 1;
}

int CPageReader::OnOptionChanged(IDaxNode* node, DAXUNIT unit) {
  if (!node) return 1;
  LONG allowChildren = 1;
  if (FAILED(node->IsAllowShowChildren(&allowChildren))) allowChildren = 1;
  browser_->JumpSelectOption(DAXNAV_NEXT);
  int code = 0;
  ComPtr<IDispatch> por;
  LONG offset = 0;
  if (SUCCEEDED(browser_->GetPOR(por.Out(), &offset)) && por) {
    cursor_->MoveTo(CNodePosition(por, offset, 0, 0), kMoveQuietUnchecked);
    if (ElementClassOf(por.As<IDaxNode>()) != ELTCLASS_SELECT) {
      if (!allowChildren) node->EnableShowChildren(1);
      code = JumpAndShow(DAXNAV_CURRENT, unit);
      if (!allowChildren) node->EnableShowChildren(0);
    }
  }
  ClearPacketLists();
  return code;
}

bool CPageReader::ActivateAccessKey(WCHAR character) {
  const bool overFrames = settings_->GetBool(BoolSetting::kFramesAsOnePage) != 0;
  const LONG start = overFrames ? CurrentFrame(browser_) : 0;
  bool found = false;
  for (;;) {
    ComBstr keys;
    if (SUCCEEDED(browser_->get_AccesskeysList(keys.Out())) &&
        keys.View().find(character) != std::u16string_view::npos) {
      found = true;
      ComBstr key(std::u16string_view(&character, 1));
      if (SUCCEEDED(browser_->ActivateAccesskeyNode(key))) break;
    }
    if (!overFrames || FAILED(browser_->NextFrame(DAXNAV_NEXT))) return false;
    if (CurrentFrame(browser_) == start || found) return false;
  }
  IDaxNode* node = nullptr;
  if (MoveCursorToPOR(&node, nullptr)) EditFormField(node, /*withCtrl=*/false);
  if (node) node->Release();
  return true;
}

bool CPageReader::SetEventKeyCode(LONG keyCode) {
  ComPtr<IDispatch> por;
  LONG offset = 0;
  if (FAILED(browser_->GetPOR(por.Out(), &offset)) || !por) return false;
  ComPtr<IDaxNode> node = por.As<IDaxNode>();
  ComPtr<IDispatch> created;
  if (!node || FAILED(node->CreateEventObj(created.Out())) || !created) return false;
  ComPtr<IHTMLEventObj> event = created.As<IHTMLEventObj>();
  if (!event) return false;
  event->put_keyCode(keyCode);
  return SUCCEEDED(node->FireEvent(kKeyEventMask, created));
}

// ---- Summaries ----

int CPageReader::SpeakWhereAmI() {
  SyncPosition();
  lastError_ = 0;
  ComBstr text;
  if (FAILED(browser_->RenderWhereAmI(text.Out()))) {
    const int code = lastError_ ? lastError_ : -1;
    SpeakError(code);
    return code;
  }
  if (text.Get()) announcer_->SpeakAndShow(CString(text.Get()), /*flush=*/true);
  return 0;
}

int CPageReader::SpeakPageSummary() {
  ComPtr<IDispatch> document;
  if (FAILED(browser_->get_DaxDocument(document.Out())) || !document) return -1;
  lastError_ = 0;
  ComPtr<IDispatch> quick;
  int code = 0;
  if (FAILED(browser_->get_QuickSummary(quick.Out())))
    code = lastError_ ? lastError_ : -1;
  else if (!quick)
    code = -1;
  if (code) {
    SpeakError(code);
    return code;
  }
  *pageSummary_ = CPageSummary(quick.Get());

  CPageSummary counts;
  if (settings_->GetBool(BoolSetting::kFramesAsOnePage) && pageSummary_->Frames > 1) {
    const LONG remembered = CurrentFrame(browser_);
    for (int i = 0; i < pageSummary_->Frames && code == 0; ++i) {
      ComPtr<IDispatch> summary;
      if (FAILED(browser_->put_CurrentFrame(i)) || !(summary = DocumentSummary(browser_)))
        code = lastError_ ? lastError_ : -1;
      else
        counts.Add(CPageSummary(summary.Get()));
    }
    browser_->put_CurrentFrame(remembered);
  } else if (ComPtr<IDispatch> summary = DocumentSummary(browser_)) {
    counts = CPageSummary(summary.Get());
  } else {
    code = lastError_ ? lastError_ : -1;
  }
  if (code) {
    SpeakError(code);
    return code;
  }

  std::string text = LoadResString(StringId::kPageSummary);
  auto add = [&text](const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += ' ';
    text += part;
  };
  CString title = pageSummary_->Title;
  title.Trim();
  if (!title.IsEmpty()) add(FormatResText(LoadResString(StringId::kSummaryTitle), {title.Str()}));
  if (pageSummary_->Frames > 1) add(FormatResText(LoadResString(StringId::kSummaryFrames), {Number(pageSummary_->Frames)}));
  const std::pair<int, UINT> counters[] = {{counts.Links, StringId::kSummaryLinks},
                                           {counts.Items, StringId::kSummaryItems},
                                           {counts.Forms, StringId::kSummaryForms},
                                           {counts.Tables, StringId::kSummaryTables}};
  for (const auto& [count, id] : counters)
    if (count != 0) add(FormatResText(LoadResString(id), {Number(count)}));
  announcer_->SpeakAndShow(CString(text), /*flush=*/true);
  return 0;
}

// ---- Frames as one page ----

int CPageReader::FilterFrameError(int error) {
  if (flags_ & kSearching)
    return error == DAXERR_NAV_EndOfPage || error == DAXERR_NAV_TopOfPage || error == DAXERR_BadNode ? 1 : 0;
  if (error == DAXERR_NAV_NoCurrent) {
    if (flags_ & kPlaying) flags_ &= ~kPlayBits;
    return 0;
  }
  if ((error >= DAXERR_NAV_EndOfPage && error <= DAXERR_NAV_NoneExist) || error == DAXERR_EmptyPage) {
    flags_ |= kCrossArmed;
    const int consumed = CrossFrame(error);
    if (consumed == 0 || (flags_ & kFramesExhausted)) flags_ &= ~kPlayBits;
    return consumed;
  }
  return error == DAXERR_BadNode ? 1 : 0;
}

int CPageReader::CrossFrame(int error) {
  // The frames counted now: a page's script may have put in an inline frame since the page was shown.
  if (ComPtr<IDispatch> summary = QuickSummary(browser_)) *pageSummary_ = CPageSummary(summary.Get());
  const int frames = pageSummary_->Frames;
  LONG current = CurrentFrame(browser_);
  const bool playing = (flags_ & kPlaying) != 0;
  const bool searching = (flags_ & kSearching) != 0;
  const bool fiveUnit = IsFiveUnit(jumpUnit_);
  auto departure = [&](LONG frame) {
    announcer_->SpeakAndShow(CString(FormatResText(LoadResString(StringId::kLeavingFrame), {Number(frame + 1)})),
                             /*flush=*/false);
  };
  auto arrival = [&](LONG frame) {
    ComPtr<IDispatch> summary = QuickSummary(browser_);
    if (!summary) return;
    const CPageSummary s(summary.Get());
    announcer_->SpeakAndShow(
        CString(FormatResText(LoadResString(StringId::kFrameNumberAndTitle), {Number(frame + 1), s.Title.Str()})),
        /*flush=*/false);
  };

  auto endOfPage = [&] {
    lastError_ = DAXERR_NAV_EndOfPage;
    errorAnnounced_ = false;
    announcer_->SpeakStatus(CString(LoadResString(StringId::kEndOfPage)), /*flush=*/false);
  };

  // A single page: nothing to cross to.
  if (frames <= 1) {
    if (playing) flags_ |= kFramesExhausted;
    if (searching) flags_ |= kSearchSingleFrame;
    flags_ &= ~kJumpBits;
    if (!playing) return searching ? 1 : 0;
    if (error == DAXERR_NAV_EndOfPage) endOfPage();
    return 1;
  }

  // A search goes on in the next frame in its direction.
  if (searching) {
    const bool forward = searchDirection_ == DAXNAV_NEXT;
    if ((forward && current == frames - 1) || (!forward && current == 0) ||
        FAILED(browser_->NextFrame(forward ? DAXNAV_NEXT : DAXNAV_PREVIOUS))) {
      flags_ |= kFramesExhausted;
      return 1;
    }
    current = CurrentFrame(browser_);
    // The keyboard focus stays in the pane the user searched from: a pane taking it would be announced over
    // the hit.
    flags_ |= kSearchCrossed;
    browser_->ResetPOR(forward ? DAXNAV_FIRST : DAXNAV_LAST);
    Search(CString(settings_->GetString(StringSetting::kSearchText)), searchDirection_,
           settings_->GetBool(BoolSetting::kSearchMatchCase) == 1, /*firstSearch=*/true);
    return 0;
  }

  if (!(flags_ & kCrossArmed)) return 0;

  // A first or last jump over frames that found nothing here: the walk goes on frame by frame (a failing jump
  // raises the Error event again, which comes back here).
  if (error == DAXERR_NAV_NoneExist && (flags_ & (kFirstOverFrames | kLastOverFrames))) {
    const bool firstOver = (flags_ & kFirstOverFrames) != 0;
    const DWORD bit = firstOver ? kFirstOverFrames : kLastOverFrames;
    const bool canStep = firstOver ? current < frames - 1 : current > 0;
    if (canStep && SUCCEEDED(browser_->NextFrame(firstOver ? DAXNAV_NEXT : DAXNAV_PREVIOUS))) {
      ComPtr<IDispatch> result;
      if (SUCCEEDED(browser_->RenderJump(firstOver ? DAXNAV_FIRST : DAXNAV_LAST, static_cast<DAXUNIT>(jumpUnit_),
                                         result.Out()))) {
        if (CLineList* lines = LinesOf(result)) cursor_->SetLines(lines);
        return 1;
      }
      // The nested Error event went on with the walk; it landed when it left the bit set.
      if (flags_ & bit) return 1;
    }
    flags_ &= ~kJumpBits;
    return 0;
  }

  DAXNAVDIRECTION target = DAXNAV_FIRST;
  HRESULT stepped = E_FAIL;
  const bool backwards = error == DAXERR_NAV_TopOfPage || error == DAXERR_NAV_NoPrev ||
                         (error == DAXERR_NAV_NoneExist && lastJumpDirection_ == DAXNAV_PREVIOUS);
  if (backwards) {
    if (current == 0) {
      flags_ |= kFramesExhausted;
      return playing ? 1 : 0;
    }
    lastJumpDirection_ = DAXNAV_PREVIOUS;
    stepped = browser_->NextFrame(DAXNAV_PREVIOUS);
    target = DAXNAV_LAST;
  } else {
    if (current == frames - 1) {
      flags_ |= kFramesExhausted;
      if (!playing) return 0;
      // Reading on reached the end of the last frame, or the last frame shows nothing: the end of the page.
      if (error == DAXERR_NAV_EndOfPage || error == DAXERR_EmptyPage)
        endOfPage();
      else
        departure(current);
      return 1;
    }
    lastJumpDirection_ = DAXNAV_NEXT;
    stepped = browser_->NextFrame(DAXNAV_NEXT);
    target = DAXNAV_FIRST;
  }
  if (FAILED(stepped)) return 0;
  if (playing || (error != DAXERR_NAV_NoneExist && fiveUnit)) departure(current);

  browser_->ResetPOR(target);
  current = CurrentFrame(browser_);
  if (playing) {
    readAhead_ = true;
    arrival(current);
    PlayFrom(PLAY_FROM_POR, /*noSync=*/true);
    return 1;
  }
  if (jumpUnit_ == DAXUNIT_BLOCK) target = target == DAXNAV_FIRST ? DAXNAV_NEXT : DAXNAV_PREVIOUS;
  ComPtr<IDispatch> result;
  if (SUCCEEDED(browser_->RenderJump(target, static_cast<DAXUNIT>(jumpUnit_), result.Out()))) {
    if (CLineList* lines = LinesOf(result)) {
      if (fiveUnit) arrival(current);
      cursor_->SetLines(lines);
    }
  }
  return 1;
}
