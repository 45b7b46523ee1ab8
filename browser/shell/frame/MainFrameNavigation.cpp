// The main frame's address box, navigation and edit commands: Enter in the address box (a search in the page
// after "/", a web search after "?", a PDF address converted through the component, else a navigation), Open,
// back, forward, home, mail, close, print, the find commands, cut, copy, paste, select all, the reading mark,
// speaking the selection and the implied form submission; and what they share: the address box's text, the
// busy animation, the engine and PDF submissions, a command of the page's document and the page summary.
#include "browser/shell/frame/MainFrame.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/reader/AddressCredentials.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/PageSummary.h"
#include "browser/reader/TextView.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/dialogs/OpenLocationDialog.h"
#include "browser/shell/frame/StatusView.h"
#include "browser/shell/frame/TypedAddress.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "html/document.h"
#include "speech_services/settings/FindCharIndex.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace {

// Texts.
constexpr UINT kNavStrSelectAllStatus = 57642;

// The characters of a multibyte text: one byte each, or a lead and a trail byte of the process code page.
std::vector<std::string_view> NavCharacters(std::string_view text) {
  std::vector<std::string_view> characters;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 1;
    if (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() && text[i + 1] != '\0') n = 2;
    characters.push_back(text.substr(i, n));
    i += n;
  }
  return characters;
}

bool NavIsDelimiter(std::string_view character, const std::string& delimiters) {
  unsigned int code = static_cast<unsigned char>(character[0]);
  if (character.size() == 2) code = code << 8 | static_cast<unsigned char>(character[1]);
  return FindCharIndex(code, delimiters) >= 0;
}

std::string NavJoin(const std::vector<std::string_view>& characters, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text.append(characters[i]);
  return text;
}

// A file path: from the root, the home or the current folder, a drive or a network share.
bool NavIsFilePath(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '/' || text[0] == '\\' || text[0] == '~' || text[0] == '.') return true;
  return text.size() >= 3 && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

bool NavEndsWithPdf(std::string_view text) {
  if (text.size() < 4) return false;
  std::string last(text.substr(text.size() - 4));
  for (char& c : last) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return last == ".PDF";
}

}  // namespace

// ---- Shared routines ----

CString CMainFrame::GetAddressText() {
  CString text;
  if (wndAddress_.m_hWnd) wndAddress_.GetWindowText(text);
  return text;
}

void CMainFrame::SetAddressText(const CString& loaded) {
  if (!wndAddress_.m_hWnd) return;
  // The box and its list show the address without a user name and password: the box is read aloud and its
  // text is what a favourite keeps. The page was loaded with them as typed.
  const CString address(zelora::reader::AddressWithoutUserInfo(loaded.Str()));
  wndAddress_.SetWindowText(address);
  if (wndAnimate_.m_hWnd) {
    wndAnimate_.Stop();
    wndAnimate_.Seek(0);
  }
  markSet_ = false;
  std::string text = address.Str();
  COMBOBOXEXITEM item{};
  item.mask = CBEIF_TEXT;
  item.iItem = -1;
  item.pszText = text.data();
  wndAddress_.InsertItem(&item);
}

void CMainFrame::StartBusyAnimation() {
  if (wndAnimate_.m_hWnd) wndAnimate_.Play(0, 0xFFFF, static_cast<UINT>(-1));
}

void CMainFrame::RunEngineSearch(CString definition, CString terms) {
  const HRESULT init = CoInitialize(nullptr);
  bool done = false;
  {
    zelora::com::ComPtr<IDaxFormSubmission> form;
    if (browser_ && SUCCEEDED(CoCreateInstance(CLSID_CoDaxFormSubmission, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID_IDaxFormSubmission, form.OutVoid())) && form) {
      BSTR text = definition.AllocSysString();
      const bool defined = text && SUCCEEDED(form->put_StringRepresentation(text));
      SysFreeString(text);
      if (defined) {
        BSTR submitted = terms.AllocSysString();
        done = submitted && SUCCEEDED(browser_->RunFormSubmission(form.Get(), submitted));
        SysFreeString(submitted);
      }
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  // A search that could not be sent is not left silent.
  if (!done) PlayErrorSound();
}

void CMainFrame::RunPdfConversion(const CString& address) {
  bool done = false;
  if (browser_) {
    BSTR text = address.AllocSysString();
    done = text && SUCCEEDED(browser_->RunPdfSubmission(text));
    SysFreeString(text);
  }
  if (!done) PlayErrorSound();
}

int CMainFrame::ExecCommand(const char* name) {
  if (!browser_) return -1;
  zelora::com::ComPtr<IDispatch> documentDispatch;
  if (FAILED(browser_->get_DaxDocument(documentDispatch.Out())) || !documentDispatch) return -1;
  zelora::com::ComPtr<IDaxDocument> document = documentDispatch.As<IDaxDocument>();
  if (!document) return -1;
  zelora::com::ComPtr<IDispatch> htmlDispatch;
  if (FAILED(document->get_HTMLDocument2(htmlDispatch.Out())) || !htmlDispatch) return -1;
  zelora::com::ComPtr<IHTMLDocument2> html = htmlDispatch.As<IHTMLDocument2>();
  if (!html) return -1;
  BSTR command = CString(name).AllocSysString();
  if (!command) return -1;
  VARIANT value;
  VariantInit(&value);
  VARIANT_BOOL done = VARIANT_FALSE;
  const HRESULT hr = html->execCommand(command, VARIANT_TRUE, value, &done);
  SysFreeString(command);
  return SUCCEEDED(hr) && done != VARIANT_FALSE ? 0 : -1;
}

namespace {

// The summary of the component's current document (empty when it cannot be read).
CPageSummary NavCurrentDocumentSummary(IDaxBrowser* browser) {
  zelora::com::ComPtr<IDispatch> documentDispatch;
  if (FAILED(browser->get_DaxDocument(documentDispatch.Out())) || !documentDispatch) return CPageSummary();
  zelora::com::ComPtr<IDaxDocument> document = documentDispatch.As<IDaxDocument>();
  zelora::com::ComPtr<IDispatch> summary;
  if (!document || FAILED(document->get_DocumentSummary(summary.Out()))) return CPageSummary();
  return CPageSummary(summary.Get());
}

}  // namespace

void CMainFrame::GetPageSummary(CPageSummary* summary) {
  if (!summary) return;
  *summary = CPageSummary();
  if (!browser_) return;
  zelora::com::ComPtr<IDispatch> quick;
  int frames = 0;
  if (SUCCEEDED(browser_->get_QuickSummary(quick.Out())) && quick) frames = CPageSummary(quick.Get()).Frames;
  if (pSettings_->GetBool(BoolSetting::kFramesAsOnePage) && frames >= 2) {
    LONG saved = 0;
    browser_->get_CurrentFrame(&saved);
    LONG last = saved;
    for (LONG i = 0; i < frames; ++i) {
      if (FAILED(browser_->put_CurrentFrame(i))) break;
      last = i;
      summary->Add(NavCurrentDocumentSummary(browser_));
    }
    if (last != saved) browser_->put_CurrentFrame(saved);
    return;
  }
  *summary = NavCurrentDocumentSummary(browser_);
}

void CMainFrame::ChooseReadingPane() {
  // Both become active in turn; the text view ends active while it is shown, else the graphics view.
  CView* first = GetTextView();
  CView* last = GetGraphicsView();
  if (pSettings_->GetBool(BoolSetting::kTextPaneShown)) std::swap(first, last);
  if (first) SetActiveView(first);
  if (last) SetActiveView(last);
  addressEditing_ = false;
}

// ---- The address box ----

CString CMainFrame::PdfConversionAddress(const CString& typed) {
  std::string copy = typed.Str();
  while (!copy.empty() && copy.back() == ' ') copy.pop_back();
  if (!NavEndsWithPdf(copy)) return CString();
  // The web's scheme goes only before a bare host and path: an address with a scheme of its own, or a file's
  // path, keeps its form.
  if (!CTypedAddress::HasScheme(copy) && !NavIsFilePath(copy)) copy = "http://" + copy;
  return CString(copy);
}

void CMainFrame::HandleAddressText(const CString& typed, bool choosePane) {
  const std::string& text = typed.Str();
  // A file of this computer named by its path opens as the file, whichever folder the path starts from.
  if (const std::string path = CTypedAddress::LocalPath(text); !path.empty()) {
    if (choosePane) ChooseReadingPane();
    OpenAddress(CString(path));
    return;
  }
  if (!text.empty() && (text[0] == '/' || text[0] == '?')) {
    const CString term(text.substr(1));
    if (text[0] == '/') {
      if (choosePane) ChooseReadingPane();
      if (term.IsEmpty()) {
        OnFind();
        return;
      }
      pSettings_->SetString(StringSetting::kSearchText, term.Str());
      if (pageReader_) {
        pageReader_->Search(term, DAXNAV_NEXT, pSettings_->GetBool(BoolSetting::kSearchMatchCase) != 0,
                            /*firstSearch=*/false);
      }
      return;
    }
    if (term.IsEmpty()) {
      OnFind();
      return;
    }
    if (choosePane) ChooseReadingPane();
    CString definition;
    if (!ReadSearchEngine(&definition)) {
      PlayErrorSound();
      return;
    }
    RunEngineSearch(definition, term);
    return;
  }
  if (choosePane) ChooseReadingPane();
  OpenAddress(typed);
}

void CMainFrame::OpenAddress(const CString& address) {
  if (pSettings_->GetBool(BoolSetting::kConvertPdfToHtml)) {
    const CString pdf = PdfConversionAddress(address);
    if (!pdf.IsEmpty()) {
      RunPdfConversion(pdf);
      return;
    }
  }
  if (CGraphicsView* view = GetGraphicsView()) view->Navigate(address.GetString());
}

void CMainFrame::OnOK() {
  CString typed;
  if (CEdit* edit = wndAddress_.m_hWnd ? wndAddress_.GetEditCtrl() : nullptr) edit->GetWindowText(typed);
  HandleAddressText(typed, /*choosePane=*/true);
  ResetKeyState();
}

void CMainFrame::OnFileOpen() {
  COpenLocationDialog dialog(this, GetGraphicsView());
  if (dialog.DoModal() == IDOK) HandleAddressText(dialog.address_, /*choosePane=*/false);
  ResetKeyState();
}

// ---- Navigation ----

void CMainFrame::OnBack() {
  if (pageReader_) pageReader_->SyncPosition();
  ResetKeyState();
  if (CGraphicsView* view = GetGraphicsView()) view->GoBack();
}

void CMainFrame::OnForward() {
  if (pageReader_) pageReader_->SyncPosition();
  ResetKeyState();
  if (CGraphicsView* view = GetGraphicsView()) view->GoForward();
}

void CMainFrame::OnHome() {
  if (CGraphicsView* view = GetGraphicsView()) view->GoHome();
  ResetKeyState();
}

void CMainFrame::OnNewMail() {
  if (CGraphicsView* view = GetGraphicsView()) view->Navigate("mailto:");
  ResetKeyState();
}

void CMainFrame::OnCloseWindow() { PostMessage(WM_CLOSE); }

void CMainFrame::OnPrint() {
  SetStatusTextId(57607);
  ResetKeyState();
}

// ---- Finding ----

bool CMainFrame::IsListPaneActive() {
  CView* active = GetActiveView();
  return active && (active == static_cast<CView*>(GetHistoryView()) || active == static_cast<CView*>(GetStatusView()));
}

void CMainFrame::OnFind() {
  SetStatusTextId(912);
  if (objectMode_) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  if (addressEditing_ || IsListPaneActive()) ChooseReadingPane();
  if (RunSearchDialog() != IDCANCEL) {
    if (pSettings_->GetBool(BoolSetting::kLastSearchWeb) == 1) {
      RunEngineSearch(CString(pSettings_->GetString(StringSetting::kSearchEngineDefinition)),
                      CString(pSettings_->GetString(StringSetting::kSearchText)));
    } else {
      if (lineCursor_) lineCursor_->Stop();
      if (pageReader_) {
        const int direction = pSettings_->GetInt(IntSetting::kSearchDirection) != 0 ? DAXNAV_NEXT : DAXNAV_PREVIOUS;
        pageReader_->Search(CString(pSettings_->GetString(StringSetting::kSearchText)), direction,
                              pSettings_->GetBool(BoolSetting::kSearchMatchCase) == 1, /*firstSearch=*/true);
      }
    }
  }
  ResetKeyState();
}

void CMainFrame::FindAgain(UINT command, int direction) {
  SetStatusTextId(command);
  ResetKeyState();
  if (objectMode_) {
    PlayErrorSound();
    return;
  }
  const CString terms(pSettings_->GetString(StringSetting::kSearchText));
  if (terms.IsEmpty()) {
    OnFind();
    return;
  }
  if (addressEditing_ || IsListPaneActive()) ChooseReadingPane();
  if (pageReader_)
    pageReader_->Search(terms, direction, pSettings_->GetBool(BoolSetting::kSearchMatchCase) != 0,
                        /*firstSearch=*/false);
}

void CMainFrame::OnFindNext() { FindAgain(929, DAXNAV_NEXT); }
void CMainFrame::OnFindFromCurrent() { FindAgain(930, DAXNAV_CURRENT); }
void CMainFrame::OnFindPrevious() { FindAgain(931, DAXNAV_PREVIOUS); }

// ---- Editing ----

void CMainFrame::SayStatus(const CString& text) {
  SetStatusText(text);
  if (announcer_) announcer_->Speak(text, /*flush=*/true);
}

void CMainFrame::EditCommand(UINT message, UINT textId) {
  const CString text(LoadResString(textId));
  CEdit* edit = addressEditing_ && wndAddress_.m_hWnd ? wndAddress_.GetEditCtrl() : nullptr;
  CView* active = GetActiveView();
  const bool history = active && active == static_cast<CView*>(GetHistoryView());
  const bool status = active && active == static_cast<CView*>(GetStatusView());
  const bool page = active && (active == static_cast<CView*>(GetGraphicsView()) ||
                               active == static_cast<CView*>(GetTextView()));
  if (edit) {
    edit->SendMessage(message);
    SetStatusText(text);
  } else if (message != WM_COPY) {
    if (history || status || page) PlayErrorSound();
  } else if (history) {
    PlayErrorSound();
  } else if (status) {
    GetStatusView()->SendMessage(WM_COPY);
    SayStatus(text);
  } else if (page) {
    GetTextView()->SendMessage(WM_COPY);
    SayStatus(text);
  }
  ResetKeyState();
}

void CMainFrame::OnCut() { EditCommand(WM_CUT, StringId::kCut); }
void CMainFrame::OnCopy() { EditCommand(WM_COPY, StringId::kCopied); }
void CMainFrame::OnPaste() { EditCommand(WM_PASTE, StringId::kPasted); }

// The answers to a collecting request the component refused for want of a page or of text.
void CMainFrame::AnswerCollectError(int error) {
  CString text;
  if (error == DAXERR_NoDocument) {
    text = LoadResString(StringId::kNoPage);
  } else if (error == DAXERR_EmptyRange) {
    text = FormatResText(LoadResString(StringId::kIsEmpty), {LoadResString(StringId::kTheSelection)});
  } else {
    return;
  }
  if (announcer_) announcer_->SpeakAndShow(text, /*flush=*/true);
}

void CMainFrame::OnSelectAll() {
  SetStatusTextId(kNavStrSelectAllStatus);
  ResetKeyState();
  if (objectMode_) {
    PlayErrorSound();
    return;
  }
  const CString all(LoadResString(StringId::kAllTextSelected));
  if (addressEditing_) {
    if (CEdit* edit = wndAddress_.m_hWnd ? wndAddress_.GetEditCtrl() : nullptr) {
      edit->SetSel(0, -1);
      edit->SendMessage(EM_SCROLLCARET);
    }
    SayStatus(all);
    return;
  }
  CView* active = GetActiveView();
  if (!active) return;
  if (active == static_cast<CView*>(GetHistoryView())) {
    PlayErrorSound();
  } else if (active == static_cast<CView*>(GetStatusView())) {
    GetStatusView()->GetRichEditCtrl().SetSel(0, -1);
    SayStatus(all);
  } else if (active == static_cast<CView*>(GetGraphicsView())) {
    if (ExecCommand("SelectAll") == 0) {
      SayStatus(all);
    } else {
      PlayErrorSound();
    }
  } else if (active == static_cast<CView*>(GetTextView())) {
    if (announcer_) announcer_->SpeakAndShow(LoadResString(StringId::kSelectionEnded), /*flush=*/true);
    GetTextView()->Clear();
    if (pageReader_) AnswerCollectError(pageReader_->CollectAllForSelectAll());
  }
}

// ---- The reading mark ----

void CMainFrame::OnSetMark() {
  SetStatusTextId(916);
  if (objectMode_ || !browser_) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  if (pageReader_) pageReader_->SyncPosition();
  const HRESULT hr = browser_->SetMark();
  ResetKeyState();
  // A page that took no mark is not told it has one.
  if (FAILED(hr)) {
    PlayErrorSound();
    return;
  }
  if (announcer_) announcer_->SpeakAndShow(LoadResString(StringId::kMarkSet), /*flush=*/true);
  markSet_ = true;
}

void CMainFrame::OnReadFromMark() {
  if (!markSet_ || objectMode_) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  SetStatusTextId(917);
  if (announcer_) announcer_->SpeakAndShow(LoadResString(StringId::kSelectionEnded), /*flush=*/true);
  if (CTextView* view = GetTextView()) view->Clear();
  if (pageReader_) {
    pageReader_->SyncPosition();
    AnswerCollectError(pageReader_->CollectMark());
  }
  ResetKeyState();
}

// ---- Speaking the selection ----

int CMainFrame::SplitSelection(const std::string& text, int unit, const std::string& delimiters, std::string* head,
                               std::string* tail) {
  const std::vector<std::string_view> characters = NavCharacters(text);
  const size_t count = characters.size();
  const size_t u = unit > 0 ? static_cast<size_t>(unit) : 0;
  const size_t headLength = u < count ? u : count;
  const size_t tailStart = count - headLength;
  // The head ends before the last delimiter among the first characters.
  size_t headEnd = headLength;
  for (size_t i = headLength; i > 0; --i) {
    if (NavIsDelimiter(characters[i - 1], delimiters)) {
      headEnd = i - 1;
      break;
    }
  }
  // The tail starts at the first word start among the last characters.
  size_t from = tailStart;
  for (size_t i = tailStart; i + 1 < count; ++i) {
    if (NavIsDelimiter(characters[i], delimiters) && !NavIsDelimiter(characters[i + 1], delimiters)) {
      from = i + 1;
      break;
    }
  }
  if (head) *head = NavJoin(characters, 0, headEnd);
  if (tail) *tail = NavJoin(characters, from, count);
  return static_cast<int>(count);
}

void CMainFrame::OnSpeakSelection() {
  SetStatusTextId(933);
  CTextView* view = GetTextView();
  const CString selected = view ? view->GetRichEditCtrl().GetSelText() : CString();
  // What is spoken is the text view's selection, whether or not a mark was set.
  if (selected.IsEmpty() || objectMode_) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  const int unit = pSettings_->GetInt(IntSetting::kSelectionSummaryUnit);
  std::string head, tail;
  const int count =
      SplitSelection(selected.Str(), unit, pSettings_->GetString(StringSetting::kWordDelimiters), &head, &tail);
  if (announcer_) {
    if (count < 3 * unit) {
      announcer_->Speak(LoadResString(StringId::kSelectedTextLabel), /*flush=*/true);
      announcer_->Speak(selected, /*flush=*/false);
    } else {
      announcer_->Speak(FormatResText(LoadResString(StringId::kSelectionBegins), {std::to_string(count), head}),
                        /*flush=*/true);
      announcer_->Speak(FormatResText(LoadResString(StringId::kSelectionEnds), {tail}), /*flush=*/false);
    }
  }
  ResetKeyState();
}

// ---- The implied form submission ----

void CMainFrame::OnImpliedSubmission() {
  SetStatusTextId(994);
  if (!browser_ || FAILED(browser_->RunImpliedSubmission())) PlayErrorSound();
  ResetKeyState();
}
