#include "browser/reader/PageReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/ClassTextSettings.h"
#include "browser/reader/DaxBrowserEventSink.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/MidiPlayer.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/ReaderPorts.h"
#include "com/ptr.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/NodePosition.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/keys.h"
#include "win/registry.h"
#include "win/text.h"
#include "zelora/messages.h"
#include "zelres/StringIds.h"

using zelora::com::ComPtr;

namespace {

// The component's error codes and the resource strings that speak them (navigation errors are spoken by the
// jumps with their unit's message).
struct ErrorStringEntry {
  int error;
  UINT id;
};
constexpr ErrorStringEntry kErrorStringTable[] = {
    {DAXERR_Internal_Fail, StringId::kCannotBeDoneHere}, {DAXERR_ATR_EdgeRight, StringId::kTableRightEdge},
    {DAXERR_ATR_EdgeLeft, StringId::kTableLeftEdge},     {DAXERR_ATR_EdgeTop, StringId::kTableTopEdge},
    {DAXERR_ATR_EdgeBottom, StringId::kTableBottomEdge}, {DAXERR_HTMLIDNotFound, StringId::kElementNotFound},
    {DAXERR_DocCreateFail, StringId::kPageNotRead},      {DAXERR_NoDocument, StringId::kNoPage},
    {DAXERR_DOMMutated, StringId::kPageChanged},         {DAXERR_NoMark, StringId::kNoMarkSet},
    {DAXERR_InATRMode, StringId::kNotWhileReadingTable},
};

CString EventText(UINT id) { return CString(LoadResString(id)); }

// A BSTR of a text in the process code page; null when it cannot be had.
BSTR SettingBstr(const std::string& text) { return CString(text).AllocSysString(); }

}  // namespace

CPageReader::CPageReader(IReaderFrame* frame, IReaderGraphicsView* graphicsView, IReaderTextView* textView,
                         CAnnouncer* announcer, CSettings* settings, CLineCursor* cursor, IDaxBrowser* browser)
    : frame_(frame),
      graphicsView_(graphicsView),
      textView_(textView),
      announcer_(announcer),
      settings_(settings),
      cursor_(cursor),
      browser_(browser),
      pageSummary_(std::make_unique<CPageSummary>()),
      cuePlayer_(std::make_unique<CMidiPlayer>()) {
  if (browser_) browser_->AddRef();
  if (settings_) cuePlayer_->Open(settings_->GetString(StringSetting::kProgramFolder) + "wait.mid");
  repeatWindow_ = 100;
  ApplySettings(settings_);
  if (browser_) sink_ = new CDaxBrowserEventSink(this, browser_);
  flags_ = 0;
  searchFrame_ = 0;
  resizeToggle_ = moveToggle_ = 0;
  jumpUnit_ = lastJumpDirection_ = lastJumpUnit_ = 0;
  repeat_ = false;
  lastJumpTime_ = 0;

  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer", 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    char version[64] = {};
    DWORD size = sizeof(version) - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, "Version", nullptr, &type, reinterpret_cast<BYTE*>(version), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
      browserVersion_ = CString(version, static_cast<int>(strnlen(version, sizeof(version) - 1)));
    RegCloseKey(key);
  }
}

CPageReader::~CPageReader() {
  if (sink_) {
    sink_->Disconnect();
    sink_->InternalRelease();
    sink_ = nullptr;
  }
  if (browser_) browser_->Release();
  browser_ = nullptr;
  DeleteLists(linkList_);
  DeleteLists(accessKeyList_);
  DeleteLists(selectionList_);
}

void CPageReader::ApplySettings(CSettings* settings) {
  if (!browser_ || !settings) return;
  browser_->put_BoolSetting(BLUR_ACTIVE_ELEMENTS, 0);
  browser_->put_BoolSetting(TRACK_ACTIVE_ELEMENT, 1);
  browser_->put_BoolSetting(READ_ROW_HEADERS, settings->GetBool(BoolSetting::kReadRowHeaders) == 1);
  browser_->put_BoolSetting(READ_COLUMN_HEADERS, settings->GetBool(BoolSetting::kReadColumnHeaders) == 1);
  browser_->put_BoolSetting(BROWSER_SUPPRESS_JSERRORS, settings->GetBool(BoolSetting::kSuppressScriptErrors) == 1);
  browser_->put_IntSetting(TABLE_ROWS_THRESHOLD, settings->GetInt(IntSetting::kTableRowsThreshold));
  browser_->put_IntSetting(TABLE_COLUMNS_THRESHOLD, settings->GetInt(IntSetting::kTableColumnsThreshold));
  browser_->put_IntSetting(BLOCK_NAV_THRESHOLD, settings->GetInt(IntSetting::kBlockNavThreshold));
  browser_->put_IntSetting(INSTALL_LANGUAGE, settings->GetInt(IntSetting::kInstallLanguage));
  browser_->put_IntSetting(CURRENT_LANGUAGE, settings->GetInt(IntSetting::kCurrentLanguage));
  browser_->put_IntSetting(OBJECT_ACTIVATION_STYLE, 1);
  static constexpr ComponentTextSetting kOtherTexts[] = {
      {WORD_DELIMITER_CHARS, StringSetting::kWordDelimiters},
      {PDF_CONVERT_STRING, StringSetting::kPdfConvertForm},
      {IEXPLORE_PATH, StringSetting::kPlatformBrowserPath},
  };
  const auto put = [&](const ComponentTextSetting& s) {
    BSTR value = SettingBstr(settings->GetString(s.id));
    if (!value) return false;
    browser_->put_StringSetting(s.key, value);
    SysFreeString(value);
    return true;
  };
  bool stored = true;
  for (const ComponentTextSetting& s : kClassTextSettings) stored = stored && put(s);
  for (const ComponentTextSetting& s : kOtherTexts) stored = stored && put(s);
  if (!stored) {
    lastError_ = DAXERR_Internal_Fail;  // out of memory
    errorAnnounced_ = false;
  }
}

// ---- Errors ----

void CPageReader::OnFireError(int error) {
  if (quietChange_ && error == DAXERR_DOMMutated) return;
  const bool frames = settings_ && settings_->GetBool(BoolSetting::kFramesAsOnePage);
  if (textView_ && textView_->IsReadingContinuously())
    flags_ |= kPlaying;
  else
    flags_ &= ~kPlayBits;
  if (frames && FilterFrameError(error) != 0) return;
  if (!frames && error == DAXERR_NAV_EndOfPage) {
    lastError_ = DAXERR_NAV_EndOfPage;
    errorAnnounced_ = false;
    // Reading on goes from the end of a frame into the next one, as with frames read as one page, and the end
    // of the page is said at the end of its last frame.
    if (flags_ & kPlaying) FilterFrameError(error);
    return;
  }
  if (!frames && error == DAXERR_EmptyPage && (flags_ & kPlaying) && DocumentCount() > 1) {
    // Reading on passes over a frame that shows nothing (one left blank, or whose page could not be had) to the
    // frames after it, and says the end of the page after the last.
    lastError_ = error;
    errorAnnounced_ = true;
    FilterFrameError(error);
    return;
  }
  StopWaitCue();
  if (cursor_) cursor_->Stop();
  errorAnnounced_ = false;
  lastError_ = error;
  SpeakError(error);
}

void CPageReader::SpeakError(int error) {
  if (error == lastError_ && errorAnnounced_) return;
  UINT id = 0;
  if (error == DAXERR_EmptyPage) {
    id = DocumentCount() < 2 ? StringId::kPageEmpty : StringId::kFramesEmpty;
  } else {
    for (const ErrorStringEntry& e : kErrorStringTable)
      if (e.error == error) id = e.id;
  }
  if (id == 0) return;
  if (announcer_) announcer_->SpeakStatus(EventText(id), /*flush=*/false);
  if (error == lastError_) errorAnnounced_ = true;
}

LONG CPageReader::DocumentCount() {
  LONG documents = 0;
  if (browser_) browser_->get_NumberOfDocuments(&documents);
  return documents;
}

void CPageReader::SpeakString(UINT id) {
  if (announcer_) announcer_->SpeakStatus(EventText(id), /*flush=*/false);
}

int CPageReader::RequestFailed() {
  waitCue_ = 0;
  return lastError_ != 0 ? lastError_ : DAXERR_Internal_Fail;
}

// ---- Asynchronous requests ----

int CPageReader::PlayFrom(int from, bool noSync) {
  if (!noSync) {
    flags_ |= kFreshPlay;
    SyncPosition();
  }
  flags_ |= kPlaying;
  flags_ &= ~kJumpBits;
  if (!browser_ || FAILED(browser_->PlayBegin(kCookiePlay, static_cast<DAXPLAYPARAM>(from)))) {
    SpeakError(lastError_);
    flags_ &= ~kPlayBits;
  }
  return 0;
}

int CPageReader::CollectMark() {
  waitCue_ = 1;
  if (!browser_ || FAILED(browser_->CollectMarkAsync(kCookieMark))) return RequestFailed();
  return 0;
}

int CPageReader::CollectAllForSelectAll() {
  waitCue_ = 1;
  if (!browser_ || FAILED(browser_->CollectAllAsync(kCookieSelectAll))) return RequestFailed();
  return 0;
}

void CPageReader::ChooseCollectFrame() {
  if (settings_ && settings_->GetBool(BoolSetting::kFramesAsOnePage)) {
    collectFrame_ = -2;
    if (browser_) browser_->put_CurrentFrame(0);
  } else {
    LONG frame = 0;
    if (browser_) browser_->get_CurrentFrame(&frame);
    collectFrame_ = static_cast<int>(frame);
  }
}

int CPageReader::CollectAllFromFrame(int cookie) {
  ChooseCollectFrame();
  waitCue_ = 1;
  if (!browser_ || FAILED(browser_->CollectAllAsync(cookie))) return RequestFailed();
  return 0;
}

int CPageReader::CollectAllForPrint() { return CollectAllFromFrame(kCookiePrint); }
int CPageReader::CollectAllForSave() { return CollectAllFromFrame(kCookieSave); }

int CPageReader::ListLinks() {
  // The lists are emptied before the collect frame is chosen: emptying them forgets the collect frame.
  ClearPacketLists();
  ChooseCollectFrame();
  waitCue_ = 1;
  if (!browser_ || FAILED(browser_->CollectLinksAsync(kCookieLinks))) return RequestFailed();
  return 0;
}

int CPageReader::ListAccessKeys() {
  ChooseCollectFrame();
  ClearAccessKeyList();
  waitCue_ = 1;
  if (!browser_ || FAILED(browser_->CollectAccesskeysAsync(kCookieAccessKeys))) return RequestFailed();
  return 0;
}

int CPageReader::Search(const CString& text, int direction, bool matchCase, bool firstSearch) {
  if (cursor_ && browser_) {
    CNodePosition position = cursor_->GetPosition();
    ComPtr<IDispatch> node;
    node.Attach(position.GetNode());
    // A search that goes on in the next frame starts there, where it was put; the user's own starts where the
    // reading is, in whichever frame that lies.
    if (node && (flags_ & kSearchCrossed))
      browser_->SetPOR(node.Get(), position.GetOffsetInText());
    else if (node)
      SetPorInFrameOf(node.Get(), position.GetOffsetInText());
  }
  searchText_ = text;
  searchDirection_ = direction;
  waitCue_ = 1;
  flags_ &= ~kPlayBits;
  flags_ |= kSearching;
  flags_ &= ~kJumpBits;
  BSTR bstr = text.AllocSysString();
  const HRESULT hr = browser_ && bstr ? browser_->RenderSearchAsync(kCookieSearch, bstr,
                                                                    static_cast<DAXNAVDIRECTION>(direction),
                                                                    matchCase ? VARIANT_TRUE : VARIANT_FALSE,
                                                                    firstSearch ? VARIANT_TRUE : VARIANT_FALSE)
                                      : E_OUTOFMEMORY;
  SysFreeString(bstr);
  if (FAILED(hr)) {
    flags_ &= ~kSearching;
    const int error = RequestFailed();
    SpeakError(error);
    return error;
  }
  return 0;
}

void CPageReader::Run() {
  if (browser_) browser_->Run();
}

// ---- Lists ----

void CPageReader::DeleteLists(std::vector<CLineList*>& lists) {
  for (CLineList* list : lists) delete list;  // a list deletes its lines
  lists.clear();
  lists.shrink_to_fit();
}

void CPageReader::ClearPacketLists() {
  DeleteLists(linkList_);
  collectFrame_ = -1;
  listReady_ = false;
}

void CPageReader::ClearAccessKeyList() {
  DeleteLists(accessKeyList_);
  listReady_ = false;
}

void CPageReader::ClearSelectionList(bool speakSelection) {
  DeleteLists(selectionList_);
  speakSelection_ = speakSelection;
}

// ---- Batches of packets ----

void CPageReader::StopWaitCue() {
  if (cuePlayer_->IsPlaying()) cuePlayer_->Stop();
  waitCue_ = 0;
}

void CPageReader::PlayWaitCue() { cuePlayer_->Play(); }

void CPageReader::TrimLastCharacter(CLineList* lines, int cookie) {
  // The last visible character of the last line goes: a collected range ends one character past its mark.
  CLineRecord* line = lines->GetAt(lines->GetCount() - 1);
  if (!line) return;
  const std::string& text = line->GetText();
  const int size = static_cast<int>(text.size());
  const int start = std::clamp(line->start, 0, size);
  const int end = std::clamp(line->length < 0 ? size : start + line->length, start, size);
  if (end <= start) return;  // nothing visible to trim
  // A page line's character beyond the first 65536 is two bytes of its text, the halves of its surrogate pair in
  // the chain: both go, or speech would get a lone half.
  const auto* packetLine = line->kind == LINE_PAGE ? dynamic_cast<const CPacketLine*>(line) : nullptr;
  const bool utf8 = GetACP() == CP_UTF8;
  int last = start;
  for (int p = start; p < end;) {
    last = p;
    int units = 0;
    if (packetLine) ChainCharAt(packetLine->Chain(), p, &units);
    int step = 1;
    const auto byte = static_cast<BYTE>(text[static_cast<size_t>(p)]);
    if (units == 2)
      step = 2;
    else if (utf8 && byte >= 0xC0)
      while (p + step < end && (static_cast<BYTE>(text[static_cast<size_t>(p + step)]) & 0xC0) == 0x80) ++step;
    else if (!utf8 && IsDBCSLeadByte(byte))
      step = 2;
    p = std::min(p + step, end);
  }
  if (cookie == kCookieMark) {
    // The text keeps its head, so that a page line's chain still names the characters at their places.
    line->SetText(text.substr(0, static_cast<size_t>(last)));
    line->start = start;
  }
  line->length = last - start;
}

bool CPageReader::ContinueCollection(int cookie) {
  if (collectFrame_ != -2 || !browser_) return false;
  LONG frame = 0;
  browser_->get_CurrentFrame(&frame);
  if (FAILED(browser_->NextFrame(DAXNAV_NEXT))) return false;
  if (FAILED(browser_->get_CurrentFrame(&frame)) || frame <= 0) return false;
  browser_->ResetPOR(DAXNAV_FIRST);
  HRESULT hr = E_FAIL;
  if (cookie == kCookiePrint || cookie == kCookieSave) {
    waitCue_ = 1;
    hr = browser_->CollectAllAsync(cookie);
  } else if (cookie == kCookieLinks) {
    hr = browser_->CollectLinksAsync(cookie);
  } else if (cookie == kCookieAccessKeys) {
    hr = browser_->CollectAccesskeysAsync(cookie);
  }
  return SUCCEEDED(hr);
}

void CPageReader::OnPacketsReady(int cookie, CLineList* lines, int flags) {
  std::unique_ptr<CLineList> batch(lines);
  const bool last = (flags & kBatchLast) != 0;
  if (waitCue_ == 1 && last) {
    cuePlayer_->Stop();
    waitCue_ = 0;
  }

  switch (cookie) {
    case kCookiePlay:
      if (!batch || !cursor_) break;
      if (flags != 0 && ((flags_ & kFreshPlay) || !(flags_ & kCrossArmed))) {
        flags_ &= ~kFreshPlay;
        cursor_->SetLines(batch.release());
      } else {
        if (flags != 0) flags_ &= ~kFreshPlay;
        cursor_->AppendLines(batch.release());
      }
      break;
    case kCookieMark:
    case kCookieSelectAll:
    case kCookiePrint:
    case kCookieSave:
    case kCookieMouseSelection:
      if (!batch) break;
      if (last && (cookie == kCookieMark || cookie == kCookieMouseSelection)) TrimLastCharacter(batch.get(), cookie);
      if (textView_) textView_->Render(batch.get());
      batch.reset();
      break;
    case kCookieLinks:
    case kCookieAccessKeys:
      if (batch && !last) (cookie == kCookieLinks ? linkList_ : accessKeyList_).push_back(batch.release());
      break;
    case kCookieSearch:
      TakeSearchResult(std::move(batch));
      break;
    default:
      return;  // not a request of ours
  }

  if (!last) return;
  switch (cookie) {
    case kCookieMark:
    case kCookieMouseSelection:
      if (textView_) textView_->SelectAll();
      if (announcer_) announcer_->SpeakAndShow(EventText(StringId::kSelectedText), /*flush=*/false);
      if (speakSelection_ && frame_) frame_->PostFrameMessage(WM_COMMAND, kCmdSpeakSelection, 0);
      break;
    case kCookieSelectAll:
      if (textView_) textView_->SelectAll();
      if (announcer_) announcer_->SpeakAndShow(EventText(StringId::kAllTextSelected), /*flush=*/false);
      break;
    case kCookiePrint:
    case kCookieSave:
      if (flags & kBatchAbandoned) {
        if (announcer_) announcer_->SpeakAndShow(EventText(StringId::kCollectionStopped), /*flush=*/true);
        break;
      }
      if (ContinueCollection(cookie)) break;
      if (textView_) {
        if (cookie == kCookiePrint)
          textView_->Print();
        else
          textView_->SaveAs();
      }
      break;
    case kCookieLinks:
      if (flags & kBatchAbandoned) {
        if (announcer_) announcer_->SpeakAndShow(EventText(StringId::kCollectionStopped), /*flush=*/true);
        break;
      }
      if (ContinueCollection(cookie)) break;
      listReady_ = true;
      if (frame_) frame_->PostFrameMessage(kMsgLinksReady, 0, 0);
      break;
    case kCookieAccessKeys:
      if (ContinueCollection(cookie)) break;
      listReady_ = true;
      if (frame_) frame_->PostFrameMessage(kMsgAccessKeysReady, 0, 0);
      break;
    default: break;
  }
}

void CPageReader::TakeSearchResult(std::unique_ptr<CLineList> lines) {
  // A search goes on through the frames of the page in reading order, as reading on does, whether or not the
  // frames are read as one page.
  const bool frames = (settings_ && settings_->GetBool(BoolSetting::kFramesAsOnePage)) || DocumentCount() > 1;
  if (lines && lines->GetCount() > 0) {
    ComPtr<IDispatch> node;
    for (int i = 0; i < lines->GetCount() && !node; ++i) {
      auto* line = dynamic_cast<CPacketLine*>(lines->GetAt(i));
      if (!line) continue;
      ComPtr<IDaxPacketAttributes> attributes;
      attributes.Attach(line->GetAttributes());
      LONG hit = 0;
      if (!attributes || FAILED(attributes->get_SearchResult(&hit)) || hit == 0) continue;
      if (line->Packet()) line->Packet()->get_Node(node.Out());
      if (!node) break;  // the marked line has no node: the position is past the lines
    }
    LONG frame = 0;
    if (browser_) browser_->get_CurrentFrame(&frame);
    if (frames && frame != searchFrame_ && browser_) {
      ComPtr<IDispatch> summary;
      if (SUCCEEDED(browser_->get_QuickSummary(summary.Out())) && summary) {
        CPageSummary page(summary.Get());
        if (announcer_)
          announcer_->SpeakAndShow(CString(FormatResText(LoadResString(StringId::kFrameNumberAndTitle),
                                                         {std::to_string(frame + 1), page.Title.Str()})),
                                   /*flush=*/false);
      }
    }
    searchFrame_ = static_cast<int>(frame);
    flags_ &= ~kSearchBits;
    const int count = lines->GetCount();
    if (cursor_)
      cursor_->SetDocumentPosition(lines.release(),
                                   node ? CNodePosition(node.Get(), 0, 0, 0) : CNodePosition(nullptr, count, 0, 0));
    return;
  }
  if (frames && CrossFrame(0) == 0) return;  // the search goes on in another frame
  lines.reset();
  flags_ &= ~kSearchBits;
  if (frames && searchFrame_ >= 0 && browser_) browser_->put_CurrentFrame(searchFrame_);
  const UINT id = searchDirection_ == DAXNAV_CURRENT ? StringId::kNotFoundFromHere : StringId::kNotFound;
  if (announcer_)
    announcer_->SpeakStatus(CString(FormatResText(LoadResString(id), {searchText_.Str()})), /*flush=*/true);
}

// ---- Page keys and mouse ----

bool CPageReader::PostPageKey(IHTMLEventObj* event, UINT message) {
  LONG key = 0;
  VARIANT_BOOL alt = VARIANT_FALSE, shift = VARIANT_FALSE;
  if (!event || FAILED(event->get_keyCode(&key)) || FAILED(event->get_altKey(&alt)) ||
      FAILED(event->get_shiftKey(&shift)))
    return true;
  if (alt || key == VK_MENU) return true;
  // Only the user's own keys drive the reader: the page window's message, with its own key and key data.
  MSG input{};
  if (zelora::html::GetEventInput(event, &input) != S_OK || input.message != message) return true;
  if (textView_) textView_->PostKey(message, input.wParam, input.lParam);
  return false;
}

bool CPageReader::OnKeyDown(IHTMLEventObj* event) { return PostPageKey(event, WM_KEYDOWN); }
bool CPageReader::OnKeyUp(IHTMLEventObj* event) { return PostPageKey(event, WM_KEYUP); }

bool CPageReader::OnMouseDown(IHTMLEventObj* event) {
  MSG input{};
  LONG x = 0, y = 0;
  if (!event || zelora::html::GetEventInput(event, &input) != S_OK || FAILED(event->get_screenX(&x)) ||
      FAILED(event->get_screenY(&y)))
    return true;
  buttonDownX_ = static_cast<int>(x);
  buttonDownY_ = static_cast<int>(y);
  mouseMoved_ = false;
  clickHandled_ = false;
  return true;
}

bool CPageReader::OnMouseMove(IHTMLEventObj* event) {
  MSG input{};
  LONG x = 0, y = 0;
  if (!event || zelora::html::GetEventInput(event, &input) != S_OK || FAILED(event->get_screenX(&x)) ||
      FAILED(event->get_screenY(&y)))
    return true;
  if (x != buttonDownX_ || y != buttonDownY_) mouseMoved_ = true;
  return true;
}

bool CPageReader::OnMouseUp(IHTMLEventObj*) { return true; }

void CPageReader::LeaveObjectMode() {
  HWND object = frame_->LeaveObjectMode();
  if (settings_) settings_->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 0);
  if (HWND reader = FindWindowA(nullptr, "Varnook"))
    PostMessageA(reader, RegisterWindowMessageW(zelora::messages::kExitObject), reinterpret_cast<WPARAM>(object), 0);
  frame_->SetReadingMode(settings_ && settings_->GetInt(IntSetting::kDefaultReadingMode) == 1 ? 1 : 0);
}

bool CPageReader::OnMouseClick(IHTMLEventObj* event) {
  MSG input{};
  if (!event || zelora::html::GetEventInput(event, &input) != S_OK) return true;
  if (suppressClick_) {
    suppressClick_ = false;
    return false;
  }
  StopWaitCue();
  if (frame_ && frame_->IsObjectMode()) LeaveObjectMode();

  ComPtr<IDaxNode> node;
  LONG offset = 0;
  if (mouseMoved_ && browser_) {
    BSTR selection = nullptr;
    const bool selected = SUCCEEDED(browser_->get_Selection(&selection)) && selection;
    SysFreeString(selection);
    if (selected) {
      browser_->MovePorToSelection();
      if (MoveCursorToPOR(node.Out(), &offset)) {
        ClearSelectionList(settings_ && settings_->GetBool(BoolSetting::kSpeakMouseSelection) == 1);
        if (textView_) textView_->Clear();
        browser_->CollectSelectionAsync(kCookieMouseSelection);
        return false;
      }
    }
  }
  if (!MoveCursorToPOR(node.Out(), &offset)) return false;
  if (settings_ && settings_->GetBool(BoolSetting::kClicksActOnPage)) {
    bool readItem = true;
    if (node) {
      LONG activateable = 0;
      node->IsActivateable(DAXKEY_NONE, &activateable);
      CString tag;
      ComPtr<IDispatch> selectorDispatch;
      if (SUCCEEDED(node->get_NodeSelector(selectorDispatch.Out())) && selectorDispatch) {
        ComPtr<IDaxNodeSelector> selector;
        selectorDispatch->QueryInterface(IID_IDaxNodeSelector, selector.OutVoid());
        BSTR name = nullptr;
        if (selector && SUCCEEDED(selector->get_TagName(&name)) && name) tag = CString(name);
        SysFreeString(name);
      }
      const ELTCLASS elementClass = ElementClassOf(node.Get());
      if (activateable) {
        readItem = false;
        if (elementClass != ELTCLASS_SELECT && !mouseMoved_ && tag.CompareNoCase("BODY") != 0 && textView_)
          textView_->PostKey(WM_KEYDOWN, VK_RETURN, 0x1C0001);
      } else {
        readItem = elementClass != ELTCLASS_SELECT;
      }
    }
    if (readItem && browser_) {
      browser_->MovePorToRenderable();
      Jump(DAXNAV_CURRENT, DAXUNIT_ITEM);
    }
    clickHandled_ = true;
  }
  return true;
}

ELTCLASS CPageReader::ElementClassOf(IDaxNode* node) {
  ELTCLASS elementClass = static_cast<ELTCLASS>(0);
  if (!node) return elementClass;
  ComPtr<IDispatch> dispatch;
  if (FAILED(node->GetAttributes(dispatch.Out())) || !dispatch) return elementClass;
  ComPtr<IDaxPacketAttributes> attributes;
  if (SUCCEEDED(dispatch->QueryInterface(IID_IDaxPacketAttributes, attributes.OutVoid())) && attributes)
    attributes->get_ELTCLASS(&elementClass);
  return elementClass;
}

bool CPageReader::OnSelectChange() {
  int result = 1;
  if (cursor_) {
    CNodePosition position = cursor_->GetPosition();
    ComPtr<IDispatch> dispatch;
    dispatch.Attach(position.GetNode());
    ComPtr<IDaxNode> node;
    if (dispatch) dispatch->QueryInterface(IID_IDaxNode, node.OutVoid());
    if (node) {
      result = OnOptionChanged(node.Get(), DAXUNIT_ITEM);
      if (result == 0 && clickHandled_) {
        ComPtr<IDaxNode> moved;
        LONG offset = 0;
        MoveCursorToPOR(moved.Out(), &offset);
        EditFormField(node.Get(), GetKeyState(VK_CONTROL) < 0);
      }
    }
  }
  suppressClick_ = true;
  return result == 0;
}

// ---- Document events ----

void CPageReader::OnNewDocuments(CString address) {
  StopWaitCue();
  if (cursor_) {
    cursor_->Stop();
    cursor_->ResetPositions();
  }
  ClearPacketLists();
  linesOrigins_.clear();  // places of the pages before
  fromTop_ = false;
  searchFrame_ = 0;
  readAhead_ = false;
  resizeToggle_ = 0;
  moveToggle_ = 0;
  // A frameset is rebuilt once before its frames have documents: there is nothing to sum up yet, and asking
  // would have the component report "no document" while the page is still loading.
  ComPtr<IDispatch> summary;
  if (DocumentCount() > 0 && SUCCEEDED(browser_->get_QuickSummary(summary.Out())) && summary)
    *pageSummary_ = CPageSummary(summary.Get());
  else
    *pageSummary_ = CPageSummary();
  if (graphicsView_) graphicsView_->PostNewAddress(address);
}

void CPageReader::OnNewPor() {}
void CPageReader::OnUnload() { SyncPosition(); }
void CPageReader::OnLocalNavigation() { SyncPosition(); }

void CPageReader::OnWindowClosing() {
  if (frame_) frame_->PostFrameMessage(WM_CLOSE, 0, 0);
}

void CPageReader::OnSpeakEmbedded(int window) {
  if (frame_) frame_->EnterObjectMode(reinterpret_cast<HWND>(static_cast<intptr_t>(window)));
}

void CPageReader::OnRunRequest(int milliseconds) {
  if (graphicsView_) graphicsView_->SetRunTimer(static_cast<UINT>(std::max(milliseconds, 0)));
  if (waitCue_ == 1 && !cuePlayer_->IsPlaying() && settings_) {
    cuePlayer_->Open(settings_->GetString(StringSetting::kProgramFolder) + "Tic-toc.mid");
    cuePlayer_->Play();
  }
}

// ---- Window requests of page scripts ----

bool CPageReader::ScriptMayResize() {
  if (!browser_ || !frame_ || !graphicsView_) return false;
  VARIANT_BOOL frameSet = VARIANT_FALSE;
  if (SUCCEEDED(browser_->IsFrameSet(&frameSet)) && frameSet) return false;
  return browserVersion_.Left(3) != "5.0";
}

void CPageReader::OnMoveWindow(int x, int y) {
  if (!ScriptMayResize()) return;
  POINT point{x, y};
  graphicsView_->ScreenToClient(&point);
  if (point.x == -2 || point.y == -2) return;
  movedX_ = point.x;
  movedY_ = point.y;
  RECT frame{};
  frame_->GetWindowRect(&frame);
  if (frame.left != x && frame.top != y) {
    // The frame stays inside the work area.
    RECT work{};
    frame_->GetWorkArea(&work);
    const LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
    const LONG left = std::max(work.left, std::min<LONG>(x, work.right - width));
    const LONG top = std::max(work.top, std::min<LONG>(y, work.bottom - height));
    frame_->MoveWindow(static_cast<int>(left), static_cast<int>(top));
  }
  RECT view{};
  graphicsView_->GetWindowRect(&view);
  const int grow = ++moveToggle_ % 2 == 1 ? 1 : 3;
  if (moveToggle_ % 2 == 0) moveToggle_ = 0;
  graphicsView_->SetWindowSize(static_cast<int>(view.right - view.left) + grow,
                               static_cast<int>(view.bottom - view.top) + grow);
  frame_->RecalcLayout();
}

void CPageReader::OnResizeWindow(int cx, int cy) {
  if (!ScriptMayResize()) return;
  if (++resizeToggle_ < 2) return;  // only every second request acts
  resizeToggle_ = 0;
  if (cx - 4 == requestedCx_ && cy - 4 == requestedCy_) return;
  requestedCx_ = cx - 4;
  requestedCy_ = cy - 4;
  // The panes stay at least the smallest size and no larger than the work area.
  RECT work{};
  frame_->GetWorkArea(&work);
  const int maxCx = std::max(kMinScriptWidth, static_cast<int>(work.right - work.left));
  const int maxCy = std::max(kMinScriptHeight, static_cast<int>(work.bottom - work.top));
  frame_->ResizePanes(std::clamp(requestedCx_, kMinScriptWidth, maxCx),
                      std::clamp(requestedCy_, kMinScriptHeight, maxCy));
}
