// The frame's view, layout and tool commands, bar notifications and collections.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/reader/ClassTextSettings.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/TextView.h"
#include "browser/shell/dialogs/DisplayDlg.h"
#include "browser/shell/dialogs/FrameListDialog.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/system/RegFile.h"
#include "browser/shell/frame/StatusView.h"
#include "com/ptr.h"
#include "html/browser.h"
#include "mfc/CommonDialogs.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineRecord.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/keys.h"
#include "win/registry.h"
#include "win/text.h"
#include "zelres/StringIds.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

// Settings these commands read and write.
constexpr int kToolsJapanese = 1041;
constexpr int kToolsViewMenu = 3;

// The pages of the maker and of the users' mailing list (commands 878 and 890).
constexpr const char* kToolsSupportPage = "https://www.orv.example/zelora/support/";
constexpr const char* kToolsAccessibilityPage = "https://www.orv.example/accessibility/zelora/";
constexpr const char* kToolsListAddress = "mailto:zelora-users@lists.orv.example";
constexpr const char* kToolsListSubscribe = "mailto:zelora-users-request@lists.orv.example?body=subscribe%20zelora-users";

// Internet Explorer's own colour and font overrides (command 1040).
constexpr const char16_t* kToolsBrowserSettingsKey = u"Software\\Microsoft\\Internet Explorer\\Settings";
constexpr const char16_t* kToolsOverrideNames[] = {u"Always Use My Colors", u"Always Use My Font Face",
                                                   u"Always Use My Font Size"};

// Text sizes: command, zoom level, size of the text classes, size of headings.
struct ToolsTextSize {
  UINT command;
  int zoom;
  int size;
  int headingSize;
};
constexpr ToolsTextSize kToolsTextSizes[] = {
    {837, 4, 24, 28}, {838, 3, 20, 24}, {839, 2, 16, 20}, {840, 1, 12, 16}, {841, 0, 8, 12},
};

// Names of the reading modes 0 to 9 (INT 114).
constexpr UINT kToolsModeNames[] = {1095, 1094, 1101, 1093, 1097, 1161, 1096, 1100, 1098, 1485};

CString ToolsText(UINT id) { return CString(LoadResString(id)); }

CString ToolsFormat(UINT id, std::initializer_list<std::string> arguments) {
  return CString(FormatResText(LoadResString(id), arguments));
}

// "<format 1085>" with the name of what is missing.
CString ToolsNothingOf(UINT what) { return ToolsFormat(StringId::kIsEmpty, {LoadResString(what)}); }

// Whether the frame's panes still exist. While the window is destroyed its address box may still notify, after
// the views (which the reading cursor and the key-state reset reach) are gone.
bool ToolsPanesAlive(HWND frame) {
  // Status splitter (0,0) -> history splitter (0,1) -> text-and-graphics splitter: graphics (0,0), text (1,0).
  HWND splitter = frame;
  for (int id : {AFX_IDW_PANE_FIRST, AFX_IDW_PANE_FIRST, AFX_IDW_PANE_FIRST + 1}) {
    splitter = splitter ? ::GetDlgItem(splitter, id) : nullptr;
    if (!splitter || !::IsWindow(splitter)) return false;
  }
  HWND graphics = ::GetDlgItem(splitter, AFX_IDW_PANE_FIRST);
  HWND text = ::GetDlgItem(splitter, AFX_IDW_PANE_FIRST + 16);
  return graphics && ::IsWindow(graphics) && text && ::IsWindow(text);
}

// One entry of an element list: its text and the node of its first counted line (one reference).
struct ToolsElement {
  CString text;
  ComPtr<IDispatch> node;
};

}  // namespace

void CMainFrame::OnDropDownButton() {}

// ---- Stop, refresh, text sizes, colours --------------------------------------------------------------------

void CMainFrame::OnStop() {
  CGraphicsView* view = GetGraphicsView();
  const bool loading = view && view->GetBusy();
  if (m_pLineCursor) m_pLineCursor->Stop();
  if (view) view->Stop();
  if (m_wndAnimate.GetSafeHwnd()) {
    m_wndAnimate.Stop();
    m_wndAnimate.Seek(0);
  }
  if (loading && m_pAnnouncer) m_pAnnouncer->Speak(ToolsText(StringId::kStopped), true);
  ResetKeyState();
}

void CMainFrame::OnRefresh() {
  if (m_bAddressEditing) OnNextPane();
  if (CGraphicsView* view = GetGraphicsView()) view->Refresh();
  ResetKeyState();
}

void CMainFrame::OnTextSize(UINT id) {
  const ToolsTextSize* chosen = nullptr;
  for (const ToolsTextSize& s : kToolsTextSizes)
    if (s.command == id) chosen = &s;
  if (!chosen || !m_pSettings) return;
  if (CGraphicsView* view = GetGraphicsView()) {
    VARIANT zoom;
    VariantInit(&zoom);
    zoom.vt = VT_I4;
    zoom.lVal = chosen->zoom;
    view->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr);
  }
  m_pSettings->SetInt(IntSetting::kNormalSize, chosen->size);
  for (IntSetting size : zelora::settings::kClassSizes) m_pSettings->SetInt(size, chosen->size);
  m_pSettings->SetInt(IntSetting::kHeadingSize, chosen->headingSize);
  m_pSettings->SetBool(BoolSetting::kSystemColours, 0);
  CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr;
  if (view) view->CheckMenuItem(1038, MF_BYCOMMAND | MF_UNCHECKED);
  m_pSettings->Save();
  if (m_pTextView) m_pTextView->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
  if (view)
    for (const ToolsTextSize& s : kToolsTextSizes)
      view->CheckMenuItem(s.command, MF_BYCOMMAND | (s.command == id ? MF_CHECKED : MF_UNCHECKED));
  ResetKeyState();
}

void CMainFrame::OnSystemColors() {
  if (!m_pSettings) return;
  const int on = m_pSettings->GetBool(BoolSetting::kSystemColours) ? 0 : 1;
  m_pSettings->SetBool(BoolSetting::kSystemColours, on);
  m_pSettings->Save();
  if (CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(1038, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  if (m_pTextView) m_pTextView->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
}

void CMainFrame::OnBrowserColors() {
  CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr;
  const bool checked = view && (view->GetMenuState(1040, MF_BYCOMMAND) & MF_CHECKED);
  const DWORD value = checked ? 0 : 1;
  bool anyOn = false;
  for (const char16_t* name : kToolsOverrideNames) {
    const bool written =
        zelora::win::RegistryWriteDword(HKEY_CURRENT_USER, kToolsBrowserSettingsKey, name, value) == ERROR_SUCCESS;
    // A value that could not be written counts as left as it was: the opposite of the new value.
    anyOn = anyOn || (written ? value == 1 : value == 0);
  }
  if (view) view->CheckMenuItem(1040, MF_BYCOMMAND | (anyOn ? MF_CHECKED : MF_UNCHECKED));
  static const std::string keyPath = zelora::win::WideToAnsi(kToolsBrowserSettingsKey);
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(keyPath.c_str()),
                        SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &ignored);
}

// ---- Dialogs ----------------------------------------------------------------------------------------------

void CMainFrame::OnDisplayDialog() {
  SetStatusTextId(891);
  CDisplayDlg dialog(m_pSettings, this);
  if (dialog.DoModal() != IDOK || !m_pSettings) return;
  if (m_pTextView) m_pTextView->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
  if (m_pBrowser) {
    for (const ComponentTextSetting& t : kClassTextSettings) {
      ComBstr text(zelora::win::AnsiToWide(m_pSettings->GetString(t.id)));
      m_pBrowser->put_StringSetting(t.key, text.Get());
    }
  }
  if (CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(1038,
                        MF_BYCOMMAND | (m_pSettings->GetBool(BoolSetting::kSystemColours) ? MF_CHECKED : MF_UNCHECKED));
}

void CMainFrame::OnAnimationDialog() {
  if (!m_pSettings) return;
  const int before = m_pSettings->GetBool(BoolSetting::kHighlighting);
  if (RunAnimationDialog() != IDOK) return;
  m_pSettings->Save();
  const int now = m_pSettings->GetBool(BoolSetting::kHighlighting);
  if (now != before && m_pBrowser) m_pBrowser->put_Highlighting(now);
}

void CMainFrame::OnCustomizeToolbar() {
  RunToolbarDialog();
  if (!m_pSettings) return;
  ShowBands(FALSE, m_pSettings->GetBool(BoolSetting::kAddressBarShown));
  SetUpToolbar();
  ShowBands(m_pSettings->GetBool(BoolSetting::kToolbarShown), m_pSettings->GetBool(BoolSetting::kAddressBarShown));
}

void CMainFrame::OnInternetOptions() {
  // The browser control keeps no options store of its own here: the command has nothing to show.
  SetStatusTextId(873);
  PlayErrorSound();
}

void CMainFrame::OnPageSource() {
  SetStatusTextId(880);
  if (CGraphicsView* view = GetGraphicsView()) view->ExecDocumentCommand(2);
  ResetKeyState();
}

// ---- Outside tools and settings files ---------------------------------------------------------------------

void CMainFrame::OnControlPanel(UINT id) {
  // 1034 mouse ("main.cpl"), 1035 accessibility ("access.cpl"), 1036 display ("desk.cpl").
  static const int kApplets[] = {3, 1, 2};
  if (id >= 1034 && id <= 1036) RunControlPanelApplet(kApplets[id - 1034]);
}

void CMainFrame::OnImportSettings() {
  CFileDialog dialog(TRUE, "reg", "zel.reg", OFN_HIDEREADONLY, "reg|*.reg||", this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = zelora::win::AnsiToUtf8(dialog.GetPathName().Str());
  if (CRegFile::Import(path) != CRegFile::Result::kDone) AfxMessageBox(StringId::kSettingsNotImported);
}

void CMainFrame::OnExportSettings() {
  CFileDialog dialog(FALSE, "reg", "zel.reg", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "reg|*.reg||", this);
  if (dialog.DoModal() != IDOK) return;
  const std::string path = zelora::win::AnsiToUtf8(dialog.GetPathName().Str());
  if (CRegFile::Export(path) != CRegFile::Result::kDone) AfxMessageBox(StringId::kSettingsNotExported);
}

// ---- Help and information pages ---------------------------------------------------------------------------

void CMainFrame::OnHelpPage(UINT id) {
  CString address;
  const std::string folder = m_pSettings ? m_pSettings->GetString(StringSetting::kProgramFolder) : std::string();
  const bool japanese = m_pSettings && m_pSettings->GetInt(IntSetting::kInstallLanguage) == kToolsJapanese;
  switch (id) {
    case 895:
    case 57666: address = CString(folder + "zel4hlp.html"); break;
    case 995: address = CString(folder + "zel4test.html"); break;
    case 874: address = CString(folder + "keyshort.html"); break;
    case 881: address = ToolsText(StringId::kNewsAddress); break;
    case 879: address = ToolsText(StringId::kProductPageAddress); break;
    case 878: address = japanese ? kToolsSupportPage : kToolsListAddress; break;
    case 890: address = japanese ? kToolsAccessibilityPage : kToolsListSubscribe; break;
    default: break;
  }
  CGraphicsView* view = GetGraphicsView();
  if (view && !address.IsEmpty()) view->Navigate(address.Str().c_str());
  ResetKeyState();
}

// ---- Spoken summaries and element information -------------------------------------------------------------

void CMainFrame::OnPageSummary() {
  SetStatusTextId(883);
  if (m_pPageReader) m_pPageReader->SpeakPageSummary();
  ResetKeyState();
}

void CMainFrame::OnWhereAmI() {
  SetStatusTextId(884);
  if (m_pPageReader) m_pPageReader->SpeakWhereAmI();
  ResetKeyState();
}

void CMainFrame::OnElementInfo() {
  CView* active = GetActiveView();
  CHistoryView* history = GetHistoryView();
  const bool historyActive = history && dynamic_cast<CHistoryView*>(active) == history;
  const bool statusActive = active && dynamic_cast<CStatusView*>(active) != nullptr;
  CGraphicsView* graphics = GetGraphicsView();
  const bool busy = graphics && graphics->GetBusy();
  if (!historyActive && !statusActive && !m_bHelpRequest && !busy && !m_bAddressEditing && m_pLineCursor) {
    ComPtr<IDispatch> node;
    node.Attach(m_pLineCursor->GetPosition().GetNode());
    if (node) {
      CString text;
      ComPtr<IDaxNode> daxNode = node.As<IDaxNode>();
      ComPtr<IDispatch> attributes;
      if (daxNode && SUCCEEDED(daxNode->GetAttributes(attributes.Out())) && attributes) {
        if (ComPtr<IDaxPacketAttributes> a = attributes.As<IDaxPacketAttributes>()) {
          LONG link = 0;
          ComBstr href;
          if (SUCCEEDED(a->get_Link(&link)) && link && SUCCEEDED(a->get_LinkHref(href.Out())) && href.Length() > 0)
            text += " " + CString(href.Get());
        }
      }
      ComBstr title;
      if (m_pBrowser && SUCCEEDED(m_pBrowser->CoveringTitle(node.Get(), title.Out())) && title.Length() > 0) {
        if (!text.IsEmpty()) text += " ";
        text += CString(title.Get());
      }
      SetStatusText(text);
    }
  }
  CString shown = m_wndStatusBar.GetSafeHwnd() ? m_wndStatusBar.GetPaneText(0) : CString();
  if (shown.IsEmpty()) shown = ToolsText(StringId::kBlank);
  if (m_pAnnouncer) m_pAnnouncer->Speak(shown, true);
  if (historyActive) {
    history->ResetModifierKeys();
  } else {
    ResetKeyState();
  }
}

void CMainFrame::OnAnnouncePaneAndMode() {
  AnnounceActivePane();
  const int mode = m_pSettings ? m_pSettings->GetInt(IntSetting::kReadingMode) : -1;
  if (mode >= 0 && mode < static_cast<int>(std::size(kToolsModeNames)) && m_pAnnouncer)
    m_pAnnouncer->Speak(ToolsText(kToolsModeNames[mode]), false);
  ResetKeyState();
}

// ---- Link, access-key and frame lists ---------------------------------------------------------------------

void CMainFrame::OnLinkList() {
  SetStatusTextId(StringId::kLinkList);
  if (m_pAnnouncer) m_pAnnouncer->SpeakAndShow(ToolsText(StringId::kLinkList), true);
  CPageSummary summary;
  GetPageSummary(&summary);
  bool started = false;
  if ((summary.Links > 0 || summary.Controls > 0) && m_pPageReader) {
    m_pPageReader->Jump(DAXNAV_CURRENT, DAXUNIT_ITEM);
    started = m_pPageReader->ListLinks() == 0;
  }
  if (!started && m_pAnnouncer) m_pAnnouncer->SpeakAndShow(ToolsNothingOf(StringId::kLinkListName), true);
  ResetKeyState();
}

void CMainFrame::OnAccessKeyList() {
  if (m_bObjectMode) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  SetStatusTextId(StringId::kAccessKeyList);
  if (m_pAnnouncer) m_pAnnouncer->SpeakAndShow(ToolsText(StringId::kAccessKeyList), true);
  ComBstr keys;
  const bool started = m_pBrowser && m_pPageReader && SUCCEEDED(m_pBrowser->get_AccesskeysList(keys.Out())) &&
                       keys.Length() > 0 && m_pPageReader->ListAccessKeys() == 0;
  if (!started && m_pAnnouncer) m_pAnnouncer->SpeakAndShow(ToolsNothingOf(StringId::kAccessKeysListTitle), true);
  ResetKeyState();
}

void CMainFrame::OnAccessKey(UINT) {
  // The key held now decides, whatever accelerator brought the command; only letters and digits are access keys.
  WCHAR key = 0;
  for (int vk = 0x21; vk <= 0x60 && !key; ++vk) {
    const bool letterOrDigit = (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
    if (letterOrDigit && (::GetKeyState(vk) & 0x8000)) key = static_cast<WCHAR>(vk);
  }
  if (!key || !m_pPageReader || !m_pPageReader->ActivateAccessKey(key))
    if (m_pAnnouncer) m_pAnnouncer->SpeakAndShow(ToolsText(StringId::kNoElementWithAccessKey), true);
}

LRESULT CMainFrame::OnLinksReady(WPARAM, LPARAM) {
  ShowElementList(0);
  return 0;
}

LRESULT CMainFrame::OnAccessKeysReady(WPARAM, LPARAM) {
  ShowElementList(1);
  return 0;
}

void CMainFrame::ShowElementList(int mode) {
  if (!m_pPageReader || !m_pLineCursor || !m_pLineCursor->GetLines()) return;
  const std::vector<CLineList*>& batches = mode == 0 ? m_pPageReader->GetLinkList() : m_pPageReader->GetAccessKeyList();
  if (batches.empty()) {
    if (m_pAnnouncer)
      m_pAnnouncer->SpeakAndShow(ToolsNothingOf(mode == 0 ? StringId::kLinkListName : StringId::kAccessKeyListName), true);
    ResetKeyState();
    return;
  }
  ComPtr<IDispatch> current;
  current.Attach(m_pLineCursor->GetPosition().GetNode());

  std::vector<ToolsElement> elements;
  for (CLineList* batch : batches) {
    if (!batch) continue;
    ToolsElement element;
    for (int i = 0; i < batch->GetCount(); ++i) {
      CLineRecord* record = batch->GetAt(i);
      if (!record || record->GetText().empty() || record->length == 0) continue;
      auto* line = dynamic_cast<CPacketLine*>(record);
      if (mode == 0) {
        ComPtr<IDaxPacketAttributes> attributes;
        if (line) attributes.Attach(line->GetAttributes());
        LONG link = 0, visited = 0;
        if (attributes) {
          attributes->get_Link(&link);
          attributes->get_VisitedLink(&visited);
        }
        if (!link && !visited) continue;
      }
      element.text += CString(record->GetText());
      if (!element.node && line && line->Packet()) line->Packet()->get_Node(element.node.Out());
    }
    if (!element.text.IsEmpty()) elements.push_back(std::move(element));
  }
  if (elements.empty()) {
    if (m_pAnnouncer)
      m_pAnnouncer->SpeakAndShow(ToolsNothingOf(mode == 0 ? StringId::kLinkListName : StringId::kAccessKeyListName), true);
    ResetKeyState();
    return;
  }

  // The first entry not before the reading position; else the last.
  int selection = static_cast<int>(elements.size()) - 1;
  ComPtr<IDaxNodeOrdinal> currentOrdinal;
  if (ComPtr<IDaxNode> n = current.As<IDaxNode>()) {
    ComPtr<IDispatch> ordinal;
    if (SUCCEEDED(n->CreateNodeOrdinal(ordinal.Out())) && ordinal) currentOrdinal = ordinal.As<IDaxNodeOrdinal>();
  }
  if (currentOrdinal) {
    for (size_t i = 0; i < elements.size(); ++i) {
      ComPtr<IDaxNode> n = elements[i].node.As<IDaxNode>();
      ComPtr<IDispatch> ordinal;
      LONG result = 1;
      if (n && SUCCEEDED(n->CreateNodeOrdinal(ordinal.Out())) && ordinal &&
          SUCCEEDED(currentOrdinal->Compare(ordinal.Get(), &result)) && result < 1) {
        selection = static_cast<int>(i);
        break;
      }
    }
  }

  CStringArray texts;
  for (const ToolsElement& e : elements) texts.Add(e.text);
  int chosen = -1;
  bool activate = false;
  if (RunElementListDialog(mode, texts, selection, &chosen, &activate) == IDOK && chosen >= 0 &&
      chosen < static_cast<int>(elements.size()) && m_pBrowser) {
    IDispatch* node = elements[static_cast<size_t>(chosen)].node.Get();
    bool placed = false;
    bool ended = !node;
    if (node && m_pSettings && m_pSettings->GetBool(BoolSetting::kFramesAsOnePage)) {
      // Each frame in turn from the first, until one takes the node or the frames come round to the first.
      m_pBrowser->put_CurrentFrame(0);
      placed = SUCCEEDED(m_pBrowser->SetPOR(node, 0));
      while (!placed) {
        if (FAILED(m_pBrowser->NextFrame(DAXNAV_NEXT))) {
          ended = true;
          break;
        }
        LONG frame = 0;
        if (FAILED(m_pBrowser->get_CurrentFrame(&frame)) || frame == 0) break;
        placed = SUCCEEDED(m_pBrowser->SetPOR(node, 0));
      }
    } else if (node) {
      placed = SUCCEEDED(m_pBrowser->SetPOR(node, 0));
    }
    if (!placed && !ended) {
      // No frame takes the node: nothing is activated.
      PlayErrorSound();
    } else if (placed) {
      m_pLineCursor->ResetPositions();
      const bool jumped = m_pPageReader->Jump(DAXNAV_CURRENT, DAXUNIT_LINK) == 0;
      if (activate && jumped && m_pTextView && m_pTextView->GetSafeHwnd()) {
        m_pTextView->SendMessage(WM_KEYDOWN, VK_RETURN, 0x001C0001);
        m_pTextView->SendMessage(WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
      }
    }
  }
  elements.clear();
  ResetKeyState();
}

void CMainFrame::OnFrameList() {
  if (m_bObjectMode) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  SetStatusTextId(867);
  if (!m_pBrowser) {
    ResetKeyState();
    return;
  }
  ComPtr<IDispatch> quick;
  if (FAILED(m_pBrowser->get_QuickSummary(quick.Out()))) quick.Reset();
  const CPageSummary summary(quick.Get());
  if (summary.Frames <= 1) {
    // A page without frames, or with one.
    if (m_pAnnouncer) m_pAnnouncer->SpeakStatus(ToolsText(StringId::kPageHasNoFrames), true);
    ResetKeyState();
    return;
  }
  LONG current = 0;
  if (FAILED(m_pBrowser->get_CurrentFrame(&current))) current = 0;
  CFrameListDialog dialog(this);
  for (int i = 0; i < summary.Frames; ++i) {
    LONG remembered = 0;
    m_pBrowser->get_CurrentFrame(&remembered);
    m_pBrowser->put_CurrentFrame(i);
    CString title;
    int parent = -1;
    ComPtr<IDispatch> document;
    if (SUCCEEDED(m_pBrowser->get_DaxDocument(document.Out())) && document) {
      if (ComPtr<IDaxDocument> doc = document.As<IDaxDocument>()) {
        ComPtr<IDispatch> frameSummary;
        if (SUCCEEDED(doc->get_DocumentSummary(frameSummary.Out())) && frameSummary) {
          const CPageSummary read(frameSummary.Get());
          parent = read.ParentFrame;
          title = read.Title;
        }
      }
    }
    m_pBrowser->put_CurrentFrame(remembered);
    title.Trim();
    if (title.IsEmpty()) title = ToolsText(StringId::kUntitled);
    const std::string number = std::to_string(i + 1);
    dialog.m_entries.push_back(parent == -1 ? ToolsFormat(StringId::kFrameNumberAndTitle, {number, title.Str()})
                                            : ToolsFormat(StringId::kChildFrameNumberAndTitle,
                                                          {number, std::to_string(parent + 1), title.Str()}));
  }
  dialog.m_selection = static_cast<int>(current);
  dialog.DoModal();
  if (dialog.m_selection >= 0) m_pBrowser->put_CurrentFrame(dialog.m_selection);
  if (CGraphicsView* view = GetGraphicsView()) view->UpdatePageState(view->GetLocationURL());
  ResetKeyState();
}

LRESULT CMainFrame::OnCollectionReady(WPARAM, LPARAM) {
  if (m_pPageReader) {
    for (CLineList* batch : m_pPageReader->GetLinkList()) {
      if (!batch) continue;
      for (int i = 0; i < batch->GetCount(); ++i) {
        CLineRecord* record = batch->GetAt(i);
        if (record && record->length != 0 && !record->GetText().empty()) m_collectedTexts.Add(CString(record->GetText()));
      }
    }
  }
  if (CGraphicsView* view = GetGraphicsView()) view->GoHome();
  return 0;
}

// ---- Bars -------------------------------------------------------------------------------------------------

void CMainFrame::OnAddressBand() {
  if (!m_pSettings) return;
  const int shown = m_pSettings->GetBool(BoolSetting::kAddressBarShown) ? 0 : 1;
  m_pSettings->SetBool(BoolSetting::kAddressBarShown, shown);
  if (CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(988, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
  ShowBands(m_pSettings->GetBool(BoolSetting::kToolbarShown), shown);
  m_pSettings->Save();
}

void CMainFrame::OnToolbar() {
  if (!m_pSettings) return;
  CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr;
  if (!m_pSettings->GetBool(BoolSetting::kToolbarShown)) {
    m_pSettings->SetBool(BoolSetting::kToolbarShown, 1);
    if (view) view->CheckMenuItem(59392, MF_BYCOMMAND | MF_CHECKED);
  } else if (m_pSettings->GetBool(BoolSetting::kMenuBarShown)) {
    // The toolbar goes only while the menu bar stays: one of the two is always there.
    m_pSettings->SetBool(BoolSetting::kToolbarShown, 0);
    if (view) view->CheckMenuItem(59392, MF_BYCOMMAND | MF_UNCHECKED);
  }
  ShowBands(m_pSettings->GetBool(BoolSetting::kToolbarShown), m_pSettings->GetBool(BoolSetting::kAddressBarShown));
  m_pSettings->Save();
}

void CMainFrame::OnStatusBar() {
  if (!m_pSettings) return;
  const int shown = m_pSettings->GetBool(BoolSetting::kStatusBarShown) ? 0 : 1;
  m_pSettings->SetBool(BoolSetting::kStatusBarShown, shown);
  if (CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(990, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
  if (m_wndStatusBar.GetSafeHwnd()) m_wndStatusBar.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  // A size change of one pixel forces a new layout; a maximised frame is restored for it and maximised again.
  const bool maximised = ::IsZoomed(m_hWnd) != FALSE;
  if (maximised) ShowWindow(SW_MINIMIZE);
  CRect rect;
  CWnd::GetWindowRect(&rect);
  SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() + (shown ? 1 : -1),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (maximised) ShowWindow(SW_MAXIMIZE);
  m_pSettings->Save();
}

void CMainFrame::OnMenuBar() {
  if (!m_pSettings) return;
  if (!m_pSettings->GetBool(BoolSetting::kMenuBarShown)) {
    m_pSettings->SetBool(BoolSetting::kMenuBarShown, 1);
    SetMenu(&m_menu);
    if (CMenu* view = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(kToolsViewMenu) : nullptr)
      view->CheckMenuItem(991, MF_BYCOMMAND | MF_CHECKED);
    RebuildFavoritesMenu();
  } else if (m_pSettings->GetBool(BoolSetting::kToolbarShown)) {
    m_pSettings->SetBool(BoolSetting::kMenuBarShown, 0);
    SetMenu(nullptr);
  } else {
    // The toolbar is hidden: the menu bar stays, as nothing else would be left to reach the commands.
    PlayErrorSound();
  }
  m_pSettings->Save();
}

// ---- Address box and toolbar notifications ----------------------------------------------------------------

void CMainFrame::OnAddressBeginEdit(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  if (!ToolsPanesAlive(m_hWnd)) return;
  SetStatusTextId(StringId::kAddressPrompt);
  m_bAddressEditing = true;
  if (m_pLineCursor) m_pLineCursor->Stop();
  ResetKeyState();
  if (result) *result = 0;
}

void CMainFrame::OnAddressEndEdit(NMHDR*, LRESULT* result) {
  m_bAddressEditing = false;
  if (!ToolsPanesAlive(m_hWnd)) {
    if (result) *result = 0;
    return;
  }
  ResetKeyState();
  if (result) *result = 0;
}

void CMainFrame::OnAddressEditChange() {
  if ((::GetKeyState(VK_CONTROL) & 0x8000) || !ToolsPanesAlive(m_hWnd)) return;
  ResetKeyState();
}

void CMainFrame::OnAddressSelChange() {
  if (ToolsPanesAlive(m_hWnd)) ResetKeyState();
}

void CMainFrame::OnToolbarDropDown(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  if (!header || !m_wndToolBar.GetSafeHwnd()) return;
  const int button = reinterpret_cast<NMTOOLBAR*>(header)->iItem;
  CRect rect;
  m_wndToolBar.GetToolBarCtrl().GetRect(static_cast<UINT>(button), &rect);
  CPoint corner(rect.left, rect.bottom);
  m_wndToolBar.ClientToScreen(&corner);
  CMenu sizes;
  CMenu* popup = nullptr;
  if (button == 847) {
    if (!sizes.LoadMenu(143)) return;
    popup = sizes.GetSubMenu(0);
    const int size = m_pSettings ? m_pSettings->GetInt(IntSetting::kNormalSize) : 0;
    for (const ToolsTextSize& s : kToolsTextSizes)
      if (popup && s.size == size) popup->CheckMenuItem(s.command, MF_BYCOMMAND | MF_CHECKED);
  } else if (button == 846) {
    popup = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(5) : nullptr;
  } else if (button == 108) {
    CMenu* outer = m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(4) : nullptr;
    popup = outer ? outer->GetSubMenu(4) : nullptr;
  }
  if (popup) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, corner.x, corner.y, this);
}
