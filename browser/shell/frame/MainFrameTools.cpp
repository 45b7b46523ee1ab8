// The frame's view, layout and tool commands, bar notifications and collections.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "browser/reader/AddressCredentials.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/ClassTextSettings.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/TextView.h"
#include "browser/shell/dialogs/DisplayDlg.h"
#include "browser/shell/dialogs/FrameListDialog.h"
#include "browser/shell/dialogs/InternetOptionsDialog.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/system/RegFile.h"
#include "browser/shell/frame/StatusView.h"
#include "com/ptr.h"
#include "html/browser.h"
#include "mfc/CommonDialogs.h"
#include "win/language.h"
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
  if (lineCursor_) lineCursor_->Stop();
  if (view) view->Stop();
  if (wndAnimate_.GetSafeHwnd()) {
    wndAnimate_.Stop();
    wndAnimate_.Seek(0);
  }
  if (loading && announcer_) announcer_->Speak(ToolsText(StringId::kStopped), /*flush=*/true);
  ResetKeyState();
}

void CMainFrame::OnRefresh() {
  if (addressEditing_) OnNextPane();
  if (CGraphicsView* view = GetGraphicsView()) view->Refresh();
  ResetKeyState();
}

void CMainFrame::OnTextSize(UINT id) {
  const ToolsTextSize* chosen = nullptr;
  for (const ToolsTextSize& s : kToolsTextSizes)
    if (s.command == id) chosen = &s;
  if (!chosen || !pSettings_) return;
  if (CGraphicsView* view = GetGraphicsView()) {
    VARIANT zoom;
    VariantInit(&zoom);
    zoom.vt = VT_I4;
    zoom.lVal = chosen->zoom;
    view->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr);
  }
  pSettings_->SetInt(IntSetting::kNormalSize, chosen->size);
  for (IntSetting size : zelora::settings::kClassSizes) pSettings_->SetInt(size, chosen->size);
  pSettings_->SetInt(IntSetting::kHeadingSize, chosen->headingSize);
  pSettings_->SetBool(BoolSetting::kSystemColours, 0);
  CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr;
  if (view) view->CheckMenuItem(1038, MF_BYCOMMAND | MF_UNCHECKED);
  pSettings_->Save();
  if (textView_) textView_->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
  if (view)
    for (const ToolsTextSize& s : kToolsTextSizes)
      view->CheckMenuItem(s.command, MF_BYCOMMAND | (s.command == id ? MF_CHECKED : MF_UNCHECKED));
  ResetKeyState();
}

void CMainFrame::OnSystemColors() {
  if (!pSettings_) return;
  const int on = pSettings_->GetBool(BoolSetting::kSystemColours) ? 0 : 1;
  pSettings_->SetBool(BoolSetting::kSystemColours, on);
  pSettings_->Save();
  if (CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(1038, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  if (textView_) textView_->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
}

void CMainFrame::OnBrowserColors() {
  CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr;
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
  CDisplayDlg dialog(pSettings_, this);
  if (dialog.DoModal() != IDOK || !pSettings_) return;
  if (textView_) textView_->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
  if (browser_) {
    for (const ComponentTextSetting& t : kClassTextSettings) {
      ComBstr text(zelora::win::AnsiToWide(pSettings_->GetString(t.id)));
      browser_->put_StringSetting(t.key, text.Get());
    }
  }
  if (CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(1038,
                        MF_BYCOMMAND | (pSettings_->GetBool(BoolSetting::kSystemColours) ? MF_CHECKED : MF_UNCHECKED));
}

void CMainFrame::OnAnimationDialog() {
  if (!pSettings_) return;
  const int before = pSettings_->GetBool(BoolSetting::kHighlighting);
  if (RunAnimationDialog() != IDOK) return;
  pSettings_->Save();
  const int now = pSettings_->GetBool(BoolSetting::kHighlighting);
  if (now != before && browser_) browser_->put_Highlighting(now);
}

void CMainFrame::OnCustomizeToolbar() {
  RunToolbarDialog();
  if (!pSettings_) return;
  ShowBands(FALSE, pSettings_->GetBool(BoolSetting::kAddressBarShown));
  SetUpToolbar();
  ShowBands(pSettings_->GetBool(BoolSetting::kToolbarShown), pSettings_->GetBool(BoolSetting::kAddressBarShown));
}

void CMainFrame::OnInternetOptions() {
  SetStatusTextId(873);
  CInternetOptionsDialog dialog(this);
  CGraphicsView* view = GetGraphicsView();
  // The page offered as the home page is kept without the password its address may carry.
  if (view) dialog.currentPage_ = CString(zelora::reader::AddressWithoutPassword(view->GetLocationURL().Str()));
  dialog.history_ = GetHistoryView();
  UINT shown = 0;  // the text size now, when it is one of the five
  const int size = pSettings_ ? pSettings_->GetInt(IntSetting::kNormalSize) : 0;
  for (const ToolsTextSize& s : kToolsTextSizes)
    if (s.size == size) shown = s.command;
  if (shown) dialog.textSize_ = shown;
  if (dialog.DoModal() != IDOK) return;
  if (dialog.textSize_ != shown) OnTextSize(dialog.textSize_);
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
  const std::string folder = pSettings_ ? pSettings_->GetString(StringSetting::kProgramFolder) : std::string();
  const bool japanese = pSettings_ && pSettings_->GetInt(IntSetting::kInstallLanguage) == zelora::win::kLangJapanese;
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
  if (pageReader_) pageReader_->SpeakPageSummary();
  ResetKeyState();
}

void CMainFrame::OnWhereAmI() {
  SetStatusTextId(884);
  if (pageReader_) pageReader_->SpeakWhereAmI();
  ResetKeyState();
}

CString CMainFrame::ShownLinkAddress(const CString& address) {
  return CString(zelora::reader::AddressWithoutUserInfo(address.Str()));
}

void CMainFrame::OnElementInfo() {
  CView* active = GetActiveView();
  CHistoryView* history = GetHistoryView();
  const bool historyActive = history && dynamic_cast<CHistoryView*>(active) == history;
  const bool statusActive = active && dynamic_cast<CStatusView*>(active) != nullptr;
  CGraphicsView* graphics = GetGraphicsView();
  const bool busy = graphics && graphics->GetBusy();
  if (!historyActive && !statusActive && !helpRequest_ && !busy && !addressEditing_ && lineCursor_) {
    ComPtr<IDispatch> node;
    node.Attach(lineCursor_->GetPosition().GetNode());
    if (node) {
      CString text;
      ComPtr<IDaxNode> daxNode = node.As<IDaxNode>();
      ComPtr<IDispatch> attributes;
      if (daxNode && SUCCEEDED(daxNode->GetAttributes(attributes.Out())) && attributes) {
        if (ComPtr<IDaxPacketAttributes> a = attributes.As<IDaxPacketAttributes>()) {
          LONG link = 0;
          ComBstr href;
          if (SUCCEEDED(a->get_Link(&link)) && link && SUCCEEDED(a->get_LinkHref(href.Out())) && href.Length() > 0)
            text += " " + ShownLinkAddress(CString(href.Get()));
        }
      }
      ComBstr title;
      if (browser_ && SUCCEEDED(browser_->CoveringTitle(node.Get(), title.Out())) && title.Length() > 0) {
        if (!text.IsEmpty()) text += " ";
        text += CString(title.Get());
      }
      SetStatusText(text);
    }
  }
  CString shown = wndStatusBar_.GetSafeHwnd() ? wndStatusBar_.GetPaneText(0) : CString();
  if (shown.IsEmpty()) shown = ToolsText(StringId::kBlank);
  if (announcer_) announcer_->Speak(shown, /*flush=*/true);
  if (historyActive) {
    history->ResetModifierKeys();
  } else {
    ResetKeyState();
  }
}

void CMainFrame::OnAnnouncePaneAndMode() {
  AnnounceActivePane();
  const int mode = pSettings_ ? pSettings_->GetInt(IntSetting::kReadingMode) : -1;
  if (mode >= 0 && mode < static_cast<int>(std::size(kToolsModeNames)) && announcer_)
    announcer_->Speak(ToolsText(kToolsModeNames[mode]), /*flush=*/false);
  ResetKeyState();
}

// ---- Link, access-key and frame lists ---------------------------------------------------------------------

void CMainFrame::OnLinkList() {
  SetStatusTextId(StringId::kLinkList);
  if (announcer_) announcer_->SpeakAndShow(ToolsText(StringId::kLinkList), /*flush=*/true);
  CPageSummary summary;
  GetPageSummary(&summary);
  bool started = false;
  if ((summary.Links > 0 || summary.Controls > 0) && pageReader_) {
    pageReader_->Jump(DAXNAV_CURRENT, DAXUNIT_ITEM);
    started = pageReader_->ListLinks() == 0;
  }
  if (!started && announcer_) announcer_->SpeakAndShow(ToolsNothingOf(StringId::kLinkListName), /*flush=*/true);
  ResetKeyState();
}

void CMainFrame::OnAccessKeyList() {
  if (objectMode_) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  SetStatusTextId(StringId::kAccessKeyList);
  if (announcer_) announcer_->SpeakAndShow(ToolsText(StringId::kAccessKeyList), /*flush=*/true);
  ComBstr keys;
  const bool started = browser_ && pageReader_ && SUCCEEDED(browser_->get_AccesskeysList(keys.Out())) &&
                       keys.Length() > 0 && pageReader_->ListAccessKeys() == 0;
  if (!started && announcer_) announcer_->SpeakAndShow(ToolsNothingOf(StringId::kAccessKeysListTitle), /*flush=*/true);
  ResetKeyState();
}

void CMainFrame::OnAccessKey(UINT) {
  // The key held now decides, whatever accelerator brought the command; only letters and digits are access keys.
  WCHAR key = 0;
  for (int vk = 0x21; vk <= 0x60 && !key; ++vk) {
    const bool letterOrDigit = (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
    if (letterOrDigit && (::GetKeyState(vk) & 0x8000)) key = static_cast<WCHAR>(vk);
  }
  if (!key || !pageReader_ || !pageReader_->ActivateAccessKey(key))
    if (announcer_) announcer_->SpeakAndShow(ToolsText(StringId::kNoElementWithAccessKey), /*flush=*/true);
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
  if (!pageReader_ || !lineCursor_ || !lineCursor_->GetLines()) return;
  const std::vector<CLineList*>& batches = mode == 0 ? pageReader_->GetLinkList() : pageReader_->GetAccessKeyList();
  if (batches.empty()) {
    if (announcer_)
      announcer_->SpeakAndShow(ToolsNothingOf(mode == 0 ? StringId::kLinkListName : StringId::kAccessKeyListName),
                               /*flush=*/true);
    ResetKeyState();
    return;
  }
  ComPtr<IDispatch> current;
  current.Attach(lineCursor_->GetPosition().GetNode());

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
      element.text += CString(record->ShownText().c_str());
      if (!element.node && line && line->Packet()) line->Packet()->get_Node(element.node.Out());
    }
    if (!element.text.IsEmpty()) elements.push_back(std::move(element));
  }
  if (elements.empty()) {
    if (announcer_)
      announcer_->SpeakAndShow(ToolsNothingOf(mode == 0 ? StringId::kLinkListName : StringId::kAccessKeyListName),
                               /*flush=*/true);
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
      chosen < static_cast<int>(elements.size()) && browser_) {
    IDispatch* node = elements[static_cast<size_t>(chosen)].node.Get();
    bool placed = false;
    bool ended = !node;
    if (node && pSettings_ && pSettings_->GetBool(BoolSetting::kFramesAsOnePage)) {
      // Each frame in turn from the first, until one takes the node or the frames come round to the first.
      browser_->put_CurrentFrame(0);
      placed = SUCCEEDED(browser_->SetPOR(node, 0));
      while (!placed) {
        if (FAILED(browser_->NextFrame(DAXNAV_NEXT))) {
          ended = true;
          break;
        }
        LONG frame = 0;
        if (FAILED(browser_->get_CurrentFrame(&frame)) || frame == 0) break;
        placed = SUCCEEDED(browser_->SetPOR(node, 0));
      }
    } else if (node) {
      placed = SUCCEEDED(browser_->SetPOR(node, 0));
    }
    if (!placed && !ended) {
      // No frame takes the node: nothing is activated.
      PlayErrorSound();
    } else if (placed) {
      lineCursor_->ResetPositions();
      const bool jumped = pageReader_->Jump(DAXNAV_CURRENT, DAXUNIT_LINK) == 0;
      if (activate && jumped && textView_ && textView_->GetSafeHwnd()) {
        textView_->SendMessage(WM_KEYDOWN, VK_RETURN, 0x001C0001);
        textView_->SendMessage(WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
      }
    }
  }
  elements.clear();
  ResetKeyState();
}

void CMainFrame::OnFrameList() {
  if (objectMode_) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  SetStatusTextId(867);
  if (!browser_) {
    ResetKeyState();
    return;
  }
  ComPtr<IDispatch> quick;
  if (FAILED(browser_->get_QuickSummary(quick.Out()))) quick.Reset();
  const CPageSummary summary(quick.Get());
  if (summary.Frames <= 1) {
    // A page without frames, or with one.
    if (announcer_) announcer_->SpeakStatus(ToolsText(StringId::kPageHasNoFrames), /*flush=*/true);
    ResetKeyState();
    return;
  }
  LONG current = 0;
  if (FAILED(browser_->get_CurrentFrame(&current))) current = 0;
  CFrameListDialog dialog(this);
  for (int i = 0; i < summary.Frames; ++i) {
    LONG remembered = 0;
    browser_->get_CurrentFrame(&remembered);
    browser_->put_CurrentFrame(i);
    CString title;
    int parent = -1;
    ComPtr<IDispatch> document;
    if (SUCCEEDED(browser_->get_DaxDocument(document.Out())) && document) {
      if (ComPtr<IDaxDocument> doc = document.As<IDaxDocument>()) {
        ComPtr<IDispatch> frameSummary;
        if (SUCCEEDED(doc->get_DocumentSummary(frameSummary.Out())) && frameSummary) {
          const CPageSummary read(frameSummary.Get());
          parent = read.ParentFrame;
          title = read.Title;
        }
      }
    }
    browser_->put_CurrentFrame(remembered);
    title.Trim();
    if (title.IsEmpty()) title = ToolsText(StringId::kUntitled);
    const std::string number = std::to_string(i + 1);
    dialog.entries_.push_back(parent == -1 ? ToolsFormat(StringId::kFrameNumberAndTitle, {number, title.Str()})
                                            : ToolsFormat(StringId::kChildFrameNumberAndTitle,
                                                          {number, std::to_string(parent + 1), title.Str()}));
  }
  dialog.selection_ = static_cast<int>(current);
  dialog.DoModal();
  if (dialog.selection_ >= 0) browser_->put_CurrentFrame(dialog.selection_);
  // The reading starts again in the frame chosen: the position read before is not brought back into step.
  if (lineCursor_) lineCursor_->ResetPositions();
  if (CGraphicsView* view = GetGraphicsView()) view->UpdatePageState(view->GetLocationURL());
  ResetKeyState();
}

LRESULT CMainFrame::OnCollectionReady(WPARAM, LPARAM) {
  if (pageReader_) {
    for (CLineList* batch : pageReader_->GetLinkList()) {
      if (!batch) continue;
      for (int i = 0; i < batch->GetCount(); ++i) {
        CLineRecord* record = batch->GetAt(i);
        if (record && record->length != 0 && !record->GetText().empty()) collectedTexts_.Add(CString(record->ShownText().c_str()));
      }
    }
  }
  if (CGraphicsView* view = GetGraphicsView()) view->GoHome();
  return 0;
}

// ---- Bars -------------------------------------------------------------------------------------------------

void CMainFrame::OnAddressBand() {
  if (!pSettings_) return;
  const int shown = pSettings_->GetBool(BoolSetting::kAddressBarShown) ? 0 : 1;
  pSettings_->SetBool(BoolSetting::kAddressBarShown, shown);
  if (CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(988, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
  ShowBands(pSettings_->GetBool(BoolSetting::kToolbarShown), shown);
  pSettings_->Save();
}

void CMainFrame::OnToolbar() {
  if (!pSettings_) return;
  CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr;
  if (!pSettings_->GetBool(BoolSetting::kToolbarShown)) {
    pSettings_->SetBool(BoolSetting::kToolbarShown, 1);
    if (view) view->CheckMenuItem(59392, MF_BYCOMMAND | MF_CHECKED);
  } else if (pSettings_->GetBool(BoolSetting::kMenuBarShown)) {
    // The toolbar goes only while the menu bar stays: one of the two is always there.
    pSettings_->SetBool(BoolSetting::kToolbarShown, 0);
    if (view) view->CheckMenuItem(59392, MF_BYCOMMAND | MF_UNCHECKED);
  }
  ShowBands(pSettings_->GetBool(BoolSetting::kToolbarShown), pSettings_->GetBool(BoolSetting::kAddressBarShown));
  pSettings_->Save();
}

void CMainFrame::OnStatusBar() {
  if (!pSettings_) return;
  const int shown = pSettings_->GetBool(BoolSetting::kStatusBarShown) ? 0 : 1;
  pSettings_->SetBool(BoolSetting::kStatusBarShown, shown);
  if (CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr)
    view->CheckMenuItem(990, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
  if (wndStatusBar_.GetSafeHwnd()) wndStatusBar_.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  // A size change of one pixel forces a new layout; a maximised frame is restored for it and maximised again.
  const bool maximised = ::IsZoomed(m_hWnd) != FALSE;
  if (maximised) ShowWindow(SW_MINIMIZE);
  CRect rect;
  CWnd::GetWindowRect(&rect);
  SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() + (shown ? 1 : -1),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (maximised) ShowWindow(SW_MAXIMIZE);
  pSettings_->Save();
}

void CMainFrame::OnMenuBar() {
  if (!pSettings_) return;
  if (!pSettings_->GetBool(BoolSetting::kMenuBarShown)) {
    pSettings_->SetBool(BoolSetting::kMenuBarShown, 1);
    SetMenu(&menu_);
    if (CMenu* view = menu_.GetSafeHmenu() ? menu_.GetSubMenu(kToolsViewMenu) : nullptr)
      view->CheckMenuItem(991, MF_BYCOMMAND | MF_CHECKED);
    RebuildFavoritesMenu();
  } else if (pSettings_->GetBool(BoolSetting::kToolbarShown)) {
    pSettings_->SetBool(BoolSetting::kMenuBarShown, 0);
    SetMenu(nullptr);
  } else {
    // The toolbar is hidden: the menu bar stays, as nothing else would be left to reach the commands.
    PlayErrorSound();
  }
  pSettings_->Save();
}

// ---- Address box and toolbar notifications ----------------------------------------------------------------

void CMainFrame::OnAddressBeginEdit(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  if (!ToolsPanesAlive(m_hWnd)) return;
  SetStatusTextId(StringId::kAddressPrompt);
  addressEditing_ = true;
  if (lineCursor_) lineCursor_->Stop();
  ResetKeyState();
  if (result) *result = 0;
}

void CMainFrame::OnAddressEndEdit(NMHDR*, LRESULT* result) {
  addressEditing_ = false;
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
  if (!header || !wndToolBar_.GetSafeHwnd()) return;
  const int button = reinterpret_cast<NMTOOLBAR*>(header)->iItem;
  CRect rect;
  wndToolBar_.GetToolBarCtrl().GetRect(static_cast<UINT>(button), &rect);
  CPoint corner(rect.left, rect.bottom);
  wndToolBar_.ClientToScreen(&corner);
  CMenu sizes;
  CMenu* popup = nullptr;
  if (button == 847) {
    if (!sizes.LoadMenu(143)) return;
    popup = sizes.GetSubMenu(0);
    const int size = pSettings_ ? pSettings_->GetInt(IntSetting::kNormalSize) : 0;
    for (const ToolsTextSize& s : kToolsTextSizes)
      if (popup && s.size == size) popup->CheckMenuItem(s.command, MF_BYCOMMAND | MF_CHECKED);
  } else if (button == 846) {
    popup = menu_.GetSafeHmenu() ? menu_.GetSubMenu(5) : nullptr;
  } else if (button == 108) {
    CMenu* outer = menu_.GetSafeHmenu() ? menu_.GetSubMenu(4) : nullptr;
    popup = outer ? outer->GetSubMenu(4) : nullptr;
  }
  if (popup) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, corner.x, corner.y, this);
}
