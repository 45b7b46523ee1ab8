// The frame's message handlers: speech markers and stop requests, embedded objects taking over the window,
// activation, menus, F1 help, the system's colours and font, saving a page, the context menu of the element
// being read, the source view, the mail commands, the page-event commands, dial-up events and the starter of
// the desktop's settings panels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "browser/shell/system/DialUpHelper.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/MainSplitter.h"
#include "browser/shell/dialogs/SaveAsDlg.h"
#include "browser/shell/frame/StatusView.h"
#include "com/ptr.h"
#include "html/dom.h"
#include "res/resources.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/display.h"
#include "win/keys.h"
#include "win/module.h"
#include "win/peers.h"
#include "win/process.h"
#include "zelres/StringIds.h"

namespace {

constexpr UINT kHandCmdReadingMode0 = 856;
constexpr UINT kHandCmdReadingMode1 = 859;
constexpr UINT kHandCmdSaveAs = 934;
constexpr int kHandErrNoDocument = 17;
constexpr int kHandErrEmptyRange = 24;
// The context menus of the control's own menu bundle, by kind.
constexpr UINT kHandContextMenu = 24641;

// Titles of the menus and the help texts of F1 on them.
struct HandMenuHelp {
  const char* title;
  UINT text;
};
constexpr HandMenuHelp kHandMenuHelp[] = {
    {"&File", 1044},   {"F&avorites", 913}, {"&Edit", 903},     {"&Settings", 914},
    {"&Read", 865},    {"&Help", 57670},    {"&View", 866},     {"Fo&nts", 927},
    {"&Zoom", 191},    {"&Show", 928},      {"System &Fonts and Colors", 194}, {"&Language", 915},
    {"&Go", 848},      {"&Current", 962},   {"&Mail", 192},     {"&Default", 963},
};

// The page-event commands in the order of their registration: what is said first and the event mask.
struct HandPageEvent {
  UINT say;
  LONG mask;
};
constexpr HandPageEvent kHandPageEvents[7] = {
    {237, 1052}, {0, 1084}, {410, 1024}, {0, 512}, {0, 2048}, {0, 3}, {172, 0},
};
constexpr int kHandKeyPressEvent = 6;
constexpr LONG kHandKeyPressMask = 448;

// Three public web-mail services, for 977, 979 and 982.
constexpr const char* kHandMailPages[] = {"https://mail.google.com/", "https://outlook.live.com/",
                                           "https://mail.yahoo.com/"};

CString HandText(UINT id) { return CString(LoadResString(id).c_str()); }

COLORREF HandColour(CSettings& s, IntSetting red) { return RGB(s.GetInt(red), s.GetInt(red + 1), s.GetInt(red + 2)); }

void HandSetColour(CSettings& s, IntSetting red, COLORREF colour) {
  s.SetInt(red, GetRValue(colour));
  s.SetInt(red + 1, GetGValue(colour));
  s.SetInt(red + 2, GetBValue(colour));
}

}  // namespace

// ---- Who sent the message being handled ----

DWORD CMainFrame::CurrentMessageSender() { return GetHandledMessageSenderProcessId(); }

bool CMainFrame::IsFromThisProcess() { return !zelora::win::user::MessageFromOtherProcess(); }

// ---- Speech ----

LRESULT CMainFrame::OnStopSpeaking(WPARAM, LPARAM) {
  if (speechManager_) speechManager_->StopReading();
  return 0;
}

LRESULT CMainFrame::OnSpeechMarker(WPARAM, LPARAM lParam) {
  // Marks come from this process's speech listener only.
  if (speechManager_ && IsFromThisProcess()) speechManager_->OnMarker(static_cast<int>(lParam));
  return 0;
}

// ---- Embedded objects ----

LRESULT CMainFrame::OnEmbeddedObjectActivated(WPARAM wParam, LPARAM) {
  const HWND object = reinterpret_cast<HWND>(wParam);
  // The object's window must be a live window of the process that says it took over.
  DWORD owner = 0;
  if (!object || !::IsWindow(object) || !GetWindowThreadProcessId(object, &owner)) return 0;
  const DWORD sender = CurrentMessageSender();
  if (sender == 0 || owner != sender) return 0;
  if (!objectMode_) EnterEmbeddedObjectMode(object);
  return 0;
}

void CMainFrame::EnterEmbeddedObjectMode(HWND object) {
  objectMode_ = true;
  objectWnd_ = object;
  quietModeChange_ = true;
  const bool mode1 = pSettings_ && pSettings_->GetInt(IntSetting::kDefaultReadingMode) == 1;
  OnReadingMode(mode1 ? kHandCmdReadingMode1 : kHandCmdReadingMode0);
}

void CMainFrame::EnterObjectMode(HWND object) { EnterEmbeddedObjectMode(object); }

HWND CMainFrame::LeaveObjectMode() {
  const HWND object = objectWnd_;
  objectMode_ = false;
  objectWnd_ = nullptr;
  return object;
}

// ---- Activation and menus ----

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  // The base handling gives the focus back to the active view, whose focus handler would name the pane before
  // the announcement below names it again.
  paneNamedAfterActivation_ = state != WA_INACTIVE && !sizing_.layoutPending;
  CFrameWnd::OnActivate(state, other, minimized);
  paneNamedAfterActivation_ = false;
  const bool active = state != WA_INACTIVE;
  if (pSettings_) pSettings_->SetBool(BoolSetting::kFrameActive, active ? 1 : 0);
  if (active) {
    if (pSettings_) {
      // Another browser process saved the settings since this frame last looked: the views take the colours.
      const long long stamp = static_cast<long long>(static_cast<DWORD>(pSettings_->GetInt(CSettings::kStampIndex)));
      if (settingsStampSeen_ < 0) {
        settingsStampSeen_ = stamp;
      } else if (stamp > settingsStampSeen_) {
        settingsStampSeen_ = stamp;
        if (textView_) textView_->ApplyColors();
        if (CStatusView* status = GetStatusView()) status->ShowText();
      }
    }
    if (!sizing_.layoutPending) OnAnnouncePaneAndMode();
  } else if (lineCursor_) {
    lineCursor_->Stop();
  }
  RebuildFavoritesMenu();
}

void CMainFrame::OnInitMenu(CMenu* menu) {
  CFrameWnd::OnInitMenu(menu);
  if (textView_ && textView_->IsEventMenuOpen()) return;
  if (lineCursor_) lineCursor_->Stop();
}

void CMainFrame::OnExitMenuLoop(BOOL trackPopup) {
  OnAnnouncePaneAndMode();
  CFrameWnd::OnExitMenuLoop(trackPopup);
}

LRESULT CMainFrame::OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
  CFrameWnd::OnMenuChar(ch, flags, menu);
  return 0;
}

// ---- F1 ----

BOOL CMainFrame::OnHelpInfo(HELPINFO* info) {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (ctrl && shift) return TRUE;
  if (!info) return CFrameWnd::OnHelpInfo(info);
  CString anchor;
  if (info->iContextType == HELPINFO_MENUITEM) {
    if (!ctrl && !shift) {
      CString help;
      if (info->iCtrlId >= 0 && info->iCtrlId <= 65535) help = HandText(static_cast<UINT>(info->iCtrlId));
      if (help.IsEmpty()) {
        CString title;
        if (CMenu* menu = CMenu::FromHandle(reinterpret_cast<HMENU>(info->hItemHandle)))
          menu->GetMenuString(static_cast<UINT>(info->iCtrlId), title, MF_BYCOMMAND);
        for (const HandMenuHelp& entry : kHandMenuHelp)
          if (title == entry.title) help = HandText(entry.text);
      }
      if (!help.IsEmpty()) SetStatusText(help);
      helpRequest_ = true;
      OnElementInfo();
      helpRequest_ = false;
    }
  } else if (info->iContextType == HELPINFO_WINDOW) {
    const HWND window = reinterpret_cast<HWND>(info->hItemHandle);
    CStatusView* status = GetStatusView();
    CHistoryView* history = GetHistoryView();
    if (info->iCtrlId == ID_ZEL_ADDRESS_BOX) anchor = "#addressbar";
    else if (status && window && window == status->m_hWnd) anchor = "#statusview";
    else if (history && window && window == history->m_hWnd) anchor = "#histview";
  }
  if (anchor.IsEmpty() && info->iContextType != HELPINFO_MENUITEM && addressEditing_) anchor = "#addressbar";
  if (!anchor.IsEmpty() && pSettings_) {
    CString address(pSettings_->GetString(StringSetting::kProgramFolder).c_str());
    address += "zel4hlp.html";
    address += anchor;
    Navigate(address);
  }
  return CFrameWnd::OnHelpInfo(info);
}

// ---- The system's colours and font ----

void CMainFrame::OnSysColorChange() {
  CFrameWnd::OnSysColorChange();
  if (!pSettings_ || !pSettings_->GetBool(BoolSetting::kSystemColours)) return;
  CSettings& s = *pSettings_;
  bool changed = false;
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), window = GetSysColor(COLOR_WINDOW);
  if (HandColour(s, IntSetting::kNormalRed) != text || HandColour(s, IntSetting::kBackgroundRed) != window) {
    HandSetColour(s, IntSetting::kBackgroundRed, window);
    HandSetColour(s, IntSetting::kNormalRed, text);
    // The display classes' text colours follow their sizes.
    for (IntSetting size : zelora::settings::kClassSizes) HandSetColour(s, size + 1, text);
    changed = true;
  }
  LOGFONTA font{};
  if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) {
    const int dpi = GetDeviceCaps(nullptr, LOGPIXELSY);
    int size = dpi > 0 ? static_cast<int>(std::lround(std::abs(static_cast<double>(font.lfHeight)) * 72.0 / dpi)) : 0;
    size = std::max(size, 8);
    const std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    if (face != s.GetString(StringSetting::kNormalFont) || size != s.GetInt(IntSetting::kNormalSize)) {
      s.SetString(StringSetting::kNormalFont, face);
      for (StringSetting font : zelora::settings::kClassFonts) s.SetString(font, face);
      s.SetInt(IntSetting::kNormalSize, size);
      for (IntSetting classSize : zelora::settings::kClassSizes) s.SetInt(classSize, size);
      s.SetInt(IntSetting::kHeadingSize, size + 4);
      changed = true;
    }
  }
  if (!changed) return;
  s.Save();
  if (textView_) textView_->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
}

// ---- Save as ----

void CMainFrame::OnSaveAs() {
  SetStatusTextId(kHandCmdSaveAs);
  if (objectMode_) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  CSaveAsDlg dialog(this);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.choice_ == 1) {
    if (ExecCommand("SaveAs") != 0) PlayErrorSound();
    return;
  }
  if (textView_) textView_->Clear();
  if (!pageReader_) return;
  const int error = pageReader_->CollectAllForSave();
  CString say;
  if (error == kHandErrNoDocument) say = HandText(StringId::kNoPage);
  else if (error == kHandErrEmptyRange)
    say = FormatResText(LoadResString(StringId::kIsEmpty), {LoadResString(StringId::kTheSelection)}).c_str();
  if (!say.IsEmpty() && announcer_) announcer_->SpeakAndShow(say, /*flush=*/true);
}

// ---- Context menu of the current element ----

int CMainFrame::ContextMenuKind() {
  if (!browser_) return 0;
  zelora::com::ComPtr<IDispatch> por;
  LONG offset = 0;
  if (FAILED(browser_->GetPOR(por.Out(), &offset)) || !por) return 0;
  zelora::com::ComPtr<IDaxNode> node = por.As<IDaxNode>();
  zelora::com::ComPtr<IDispatch> attributesDispatch;
  if (!node || FAILED(node->GetAttributes(attributesDispatch.Out())) || !attributesDispatch) return 0;
  zelora::com::ComPtr<IDaxPacketAttributes> attributes = attributesDispatch.As<IDaxPacketAttributes>();
  if (!attributes) return 0;
  ELTCLASS cls = static_cast<ELTCLASS>(0);
  attributes->get_ELTCLASS(&cls);
  if (cls == ELTCLASS_BUTTON || (cls >= ELTCLASS_INPUT_Button && cls <= ELTCLASS_INPUT_Text) ||
      cls == ELTCLASS_OPTION || cls == ELTCLASS_TEXTAREA)
    return 2;
  if (cls == ELTCLASS_IMG) return 1;
  LONG link = 0;
  attributes->get_Link(&link);
  return link ? 5 : 0;
}

void CMainFrame::OnContextMenu() {
  const int kind = ContextMenuKind();
  CPoint point;
  bool havePoint = false;
  if (browser_) {
    zelora::com::ComPtr<IDispatch> nodeDispatch;
    if (FAILED(browser_->GetActivateableNode(nodeDispatch.Out())) || !nodeDispatch) {
      LONG offset = 0;
      nodeDispatch.Reset();
      browser_->GetPOR(nodeDispatch.Out(), &offset);
    }
    zelora::com::ComPtr<IDaxNode> node = nodeDispatch.As<IDaxNode>();
    zelora::com::ComPtr<IDispatch> selectorDispatch;
    if (node && SUCCEEDED(node->get_NodeSelector(selectorDispatch.Out())) && selectorDispatch) {
      zelora::com::ComPtr<IDaxNodeSelector> selector = selectorDispatch.As<IDaxNodeSelector>();
      zelora::com::ComPtr<IDispatch> elementDispatch;
      if (selector && SUCCEEDED(selector->GetIHTMLElement(elementDispatch.Out())) && elementDispatch) {
        zelora::com::ComPtr<IHTMLElement> element = elementDispatch.As<IHTMLElement>();
        zelora::com::ComPtr<IHTMLElement2> element2 = elementDispatch.As<IHTMLElement2>();
        BSTR tag = nullptr;
        bool image = false;
        if (element && SUCCEEDED(element->get_tagName(&tag)) && tag)
          image = std::u16string_view(tag, SysStringLen(tag)) == u"IMG";
        SysFreeString(tag);
        zelora::com::ComPtr<IHTMLRect> rect;
        if (element2 && SUCCEEDED(element2->getBoundingClientRect(rect.Out())) && rect) {
          LONG left = 0, top = 0, right = 0, bottom = 0;
          rect->get_left(&left);
          rect->get_top(&top);
          rect->get_right(&right);
          rect->get_bottom(&bottom);
          point = CPoint(static_cast<int>((left + right) / 2), static_cast<int>((top + bottom) / 2));
          havePoint = true;
        }
        if (element2) {
          short tabIndex = 0;
          if (image && SUCCEEDED(element2->get_tabIndex(&tabIndex)) && tabIndex < 1) element2->put_tabIndex(0);
          element2->focus();
        }
        if (zelora::com::ComPtr<IHTMLElement3> element3 = elementDispatch.As<IHTMLElement3>()) element3->setActive();
      }
    }
  }
  // The page window of the control owns the menu and carries out the command chosen.
  const HWND document = PageWindow();
  if (!document) {
    ResetKeyState();
    return;
  }
  if (!havePoint || !::ClientToScreen(document, &point)) {
    CRect corner;
    if (CView* view = GetActiveView()) view->GetWindowRect(corner);
    point = corner.TopLeft();
  }
  if (HMODULE library = LoadLibraryA("SHDOCLC.DLL")) {
    if (HMENU menu = LoadMenuA(library, MAKEINTRESOURCEA(kHandContextMenu))) {
      if (HMENU popup = ::GetSubMenu(menu, kind))
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, document, nullptr);
      DestroyMenu(menu);
    }
    FreeLibrary(library);
  }
  ResetKeyState();
}

HWND CMainFrame::PageWindow() {
  CGraphicsView* view = GetGraphicsView();
  return view && view->m_hWnd ? view->GetPageWindow() : nullptr;
}

// ---- Source view and mail ----

void CMainFrame::OnViewSource() {
  SetStatusTextId(StringId::kPageSourcePrompt);
  if (CGraphicsView* view = GetGraphicsView()) view->ExecDocumentCommand(2);
  ResetKeyState();
}

void CMainFrame::OnMailPage(UINT id) {
  const int index = id == 977 ? 0 : id == 979 ? 1 : 2;
  Navigate(kHandMailPages[index]);
  ResetKeyState();
}

void CMainFrame::OnStartMail() {
  // The desktop's mail program, as the desktop chooses it for a mail address.
  ShellExecuteA(m_hWnd, "open", "mailto:", nullptr, nullptr, SW_SHOWNORMAL);
}

// ---- Page events ----

void CMainFrame::OnPageEvent(UINT id) {
  int which = -1;
  for (int i = 0; i < 7; ++i)
    if (s_pageEventIds[i] == id) {
      which = i;
      break;
    }
  if (which < 0) return;
  const HandPageEvent& event = kHandPageEvents[which];
  if (which == kHandKeyPressEvent) {
    if (browser_) browser_->put_ActivateableJSEvents(kHandKeyPressMask);
    if (announcer_) announcer_->SpeakAndShow(HandText(event.say), /*flush=*/true);
    if (pageReader_) pageReader_->SetPendingKeyEvent(/*pending=*/true);
    return;
  }
  if (event.say && announcer_) announcer_->SpeakAndShow(HandText(event.say), /*flush=*/true);
  FirePageEvent(event.mask);
}

void CMainFrame::FirePageEvent(LONG mask) {
  if (mask < 1 || !lineCursor_) return;
  zelora::com::ComPtr<IDispatch> current = zelora::com::ComPtr<IDispatch>::Adopt(lineCursor_->GetPosition().GetNode());
  zelora::com::ComPtr<IDaxNode> node = current.As<IDaxNode>();
  if (!node) return;
  zelora::com::ComPtr<IDispatch> eventObject;
  if (FAILED(node->CreateEventObj(eventObject.Out())) || !eventObject) return;
  node->FireEvent(mask, eventObject);
}

// ---- Dial-up ----

void CMainFrame::OnDialUp() {
  if (IsDialUpConnected()) DialUpHangUp();
  else DialUpDial();
}

void CMainFrame::OnUpdateDialUp(CCmdUI* ui) {
  if (ui) ui->SetText(HandText(IsDialUpConnected() ? StringId::kHangUpMenuItem : StringId::kDialUpMenuItem));
}

LRESULT CMainFrame::OnDialEvent(WPARAM wParam, LPARAM lParam) {
  // Dial-up events come from this process's dial-up helper only.
  if (!IsFromThisProcess()) return 0;
  CString text;
  if (lParam != 0) {
    text = CDialUpHelper::GetErrorText(lParam).c_str();
    DialUpHangUp();
  } else {
    switch (wParam) {
      case 5: text = HandText(StringId::kConnecting); break;
      case 14: text = HandText(StringId::kAuthenticated); break;
      case 8192: text = HandText(StringId::kConnected); break;
      case 8193:
        text = HandText(StringId::kDisconnected);
        DialUpHangUp();
        break;
      default: break;
    }
  }
  if (!text.IsEmpty() && announcer_) announcer_->SpeakAndShow(text, /*flush=*/true);
  return 0;
}

// ---- The desktop's settings panels ----

int CMainFrame::RunControlPanelApplet(int applet) {
  const char* panel = applet == 1 ? "universal-access" : applet == 2 ? "display" : applet == 3 ? "mouse" : nullptr;
  if (!panel) return -2;
  std::string commandLine = std::string("gnome-control-center ") + panel;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
  }
  if (announcer_) announcer_->SpeakAndShow(HandText(StringId::kSettingsPanelNotStarted), /*flush=*/true);
  return -1;
}
