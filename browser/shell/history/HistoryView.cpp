#include "browser/shell/history/HistoryView.h"

#include <cstring>
#include <string>

#include "browser/reader/AddressCredentials.h"
#include "browser/reader/Announcer.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/display.h"
#include "win/keys.h"
#include "win/language.h"
#include "win/time.h"
#include "zelres/StringIds.h"

namespace {

// Titles of the browser control's error pages, which are never recorded.
constexpr const char* kErrorTitles[] = {"Cannot find server", "HTTP 404 Not Found", "No page to load",
                                        "No page to display", "Invalid syntax error", "Cannot connect to server"};

CString HistoryString(UINT id) { return CString(LoadResString(id)); }

bool EndsInTxt(const std::string& address) {
  if (address.size() < 3) return false;
  const std::string tail = address.substr(address.size() - 3);
  return (tail[0] == 't' || tail[0] == 'T') && (tail[1] == 'x' || tail[1] == 'X') && (tail[2] == 't' || tail[2] == 'T');
}

}  // namespace

IMPLEMENT_DYNCREATE(CHistoryView, CHistoryViewEx)

BEGIN_MESSAGE_MAP(CHistoryView, CHistoryViewEx)
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETFOCUS()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_COMMAND(884, OnWhereAmI)
END_MESSAGE_MAP()

CHistoryView::CHistoryView() : now_([] { return time(nullptr); }) {}

CHistoryView::~CHistoryView() = default;

BOOL CHistoryView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;
  return CHistoryViewEx::PreCreateWindow(cs);
}

void CHistoryView::OnInitialUpdate() {
  CHistoryViewEx::OnInitialUpdate();
  if (initialised_) return;
  initialised_ = true;
  if (!frame_) frame_ = dynamic_cast<IHistoryFrame*>(GetParentFrame());
  if (frame_) {
    settings_ = frame_->GetSettings();
    announcer_ = frame_->GetAnnouncer();
  }
  CListCtrl& list = GetListCtrl();
  list.InsertColumn(0, "", LVCFMT_LEFT, 225);
  list.InsertColumn(1, "", LVCFMT_LEFT, 125);
  list.InsertColumn(2, "", LVCFMT_LEFT, 300);
  LoadHistory();
}

LRESULT CHistoryView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (frame_) {
    if (CHistoryPaneSizing* sizing = frame_->GetHistorySizing()) {
      if (frame_->IsSizingOrMaximised()) {
        sizing->recordingState = 2;
      } else if (sizing->recordingState != 2) {
        sizing->recordingState = 0;
      }
    }
  }
  return CHistoryViewEx::WindowProc(message, wParam, lParam);
}

// ---- The list and its file ---------------------------------------------------------------------------------

int CHistoryView::Selected() const { return GetListCtrl().GetNextItem(-1, LVNI_SELECTED); }

void CHistoryView::Select(int index) {
  CListCtrl& list = GetListCtrl();
  if (index < 0 || index >= list.GetItemCount()) return;
  for (int old = list.GetNextItem(-1, LVNI_SELECTED); old >= 0 && old != index; old = list.GetNextItem(old, LVNI_SELECTED)) {
    list.SetItemState(old, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SendMessage(LVM_SETSELECTIONMARK, 0, index);
  list.EnsureVisible(index, FALSE);
}

// An address as the pane shows and says it: without the user name the file keeps, which opening it still uses.
CString CHistoryView::ShownAddress(const CString& address) {
  return CString(zelora::reader::AddressWithoutUserInfo(address.Str()));
}

void CHistoryView::InsertRow(int index, const CHistoryEntry& entry) {
  CListCtrl& list = GetListCtrl();
  const int row = list.InsertItem(index, entry.title);
  list.SetItemText(row, 1, VisitTimeText(entry.time));
  list.SetItemText(row, 2, ShownAddress(entry.address));
}

void CHistoryView::RemoveAt(int index) {
  list_.Erase(index);
  GetListCtrl().DeleteItem(index);
}

CString CHistoryView::VisitTimeText(time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  st.wSecond = static_cast<WORD>(local.tm_sec);
  char date[128] = {};
  char clock[64] = {};
  if (settings_ && settings_->GetInt(IntSetting::kInstallLanguage) == zelora::win::kLangKorean) {
    GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, "yy'-'MM'-'dd", date, sizeof date);
  } else {
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, date, sizeof date);
  }
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, clock, sizeof clock);
  return CString(date) + " " + clock;
}

void CHistoryView::Add(const CString& rawTitle, const CString& rawAddress) {
  const CString title = CHistoryList::WithoutLineBreaks(rawTitle);
  const CString address = CHistoryList::WithoutPassword(CHistoryList::WithoutLineBreaks(rawAddress));
  bool error = address.Str() == "about:blank";
  for (const char* t : kErrorTitles) error = error || title.Str() == t;
  if (error) {
    Select(0);
    return;
  }
  int visits = 1;
  const int old = list_.Find(address);
  if (old >= 0) {
    visits = list_.At(old).visits + 1;
    RemoveAt(old);
  }
  CHistoryEntry entry{title, address, now_(), visits};
  if (title.IsEmpty()) {
    const std::string& a = address.Str();
    if (EndsInTxt(a)) {
      const size_t slash = a.find_last_of("/\\");
      entry.title = slash == std::string::npos ? address : CString(a.substr(slash + 1));
    } else {
      entry.title = HistoryString(1115);
    }
  }
  list_.Insert(0, entry);
  InsertRow(0, list_.At(0));
  Select(0);
  while (list_.Count() > kMaxRows) RemoveAt(list_.Count() - 1);
  SaveHistory();
}

void CHistoryView::ClearHistory(bool ask) {
  if (ask && (!frame_ || frame_->Ask(HistoryString(1116), MB_YESNOCANCEL) != IDYES)) return;
  list_.Clear();
  GetListCtrl().DeleteAllItems();
  SaveHistory();
}

int CHistoryView::GetVisitCount(const CString& address) const {
  const int index = list_.Find(address);
  return index >= 0 ? list_.At(index).visits : 0;
}

bool CHistoryView::RemoveEntry(const CString& address) {
  const int index = list_.Find(address);
  if (index < 0) return false;
  RemoveAt(index);
  SaveHistory();
  return true;
}

void CHistoryView::LoadHistory() {
  list_.SetPath(CHistoryList::UserFile());
  list_.Clear();
  CListCtrl& list = GetListCtrl();
  list.DeleteAllItems();
  const int days = settings_ ? settings_->GetInt(IntSetting::kHistoryEntries) : 25;
  list_.Load(days, now_(), kMaxRows);
  // In one pass: the rows, then the last one selected, as selecting each row in turn would leave it.
  for (int i = 0; i < list_.Count(); ++i) InsertRow(i, list_.At(i));
  if (list_.Count() > 0) Select(list_.Count() - 1);
  if (list_.WasCut() && announcer_) {
    const std::string kept = std::to_string(kMaxRows);
    announcer_->Hold(CString(FormatResText(LoadResString(StringId::kHistoryCut), {list_.Path(), kept, kept})));
  }
}

bool CHistoryView::SaveHistory() {
  int error = 0;
  if (list_.Save(&error)) {
    saveFailureSaid_ = false;
    return true;
  }
  // Once, until a save goes through again: the visits of this session are being lost. Said with the page
  // shown next (a visit's save comes just before it is said), as the load of a page stops speech.
  if (!saveFailureSaid_ && !list_.Path().empty()) {
    saveFailureSaid_ = true;
    const CString text(FormatResText(LoadResString(StringId::kHistoryNotSaved), {list_.Path(), strerror(error)}));
    Status(text);
    if (announcer_) announcer_->Hold(text);
  }
  return false;
}

// ---- The text view's history keys --------------------------------------------------------------------------

bool CHistoryView::SelectFirst() {
  if (list_.Count() == 0) return false;
  Select(0);
  return true;
}

bool CHistoryView::SelectLast() {
  if (list_.Count() == 0) return false;
  Select(list_.Count() - 1);
  return true;
}

bool CHistoryView::SelectNext() {
  const int sel = Selected();
  if (sel + 1 >= list_.Count()) return false;
  Select(sel + 1);
  return true;
}

bool CHistoryView::SelectPrevious() {
  const int sel = Selected();
  if (sel <= 0) return false;
  Select(sel - 1);
  return true;
}

CString CHistoryView::GetSelectedText() {
  const int sel = Selected();
  return sel >= 0 && sel < list_.Count() ? list_.At(sel).title : CString();
}

CString CHistoryView::GetSelectedUrl() {
  const int sel = Selected();
  return sel >= 0 && sel < list_.Count() ? list_.At(sel).address : CString();
}

bool CHistoryView::DeleteSelected() {
  const int sel = Selected();
  if (list_.Count() == 0 || sel < 0) return false;
  RemoveAt(sel);
  Select(sel < list_.Count() ? sel : list_.Count() - 1);
  Invalidate();
  const CString text = HistoryString(1113);
  Status(text);
  Speak(text);
  SaveHistory();
  return true;
}

// ---- Keys, mouse, focus and size ---------------------------------------------------------------------------

void CHistoryView::Speak(const CString& text, bool flush) {
  if (announcer_) announcer_->Speak(text, flush);
}

void CHistoryView::Status(const CString& text) {
  if (frame_) frame_->SetStatusText(text);
}

void CHistoryView::ShowTime(int index) {
  Status(index >= 0 && index < list_.Count() ? GetListCtrl().GetItemText(index, 1) : CString());
}

void CHistoryView::MoveTo(int index) {
  if (index < 0) index = 0;
  if (index >= list_.Count()) index = list_.Count() - 1;
  Select(index);
  Speak(list_.At(index).title);
  ShowTime(index);
}

void CHistoryView::OnKeyDown(UINT key, UINT, UINT) {
  if (frame_) frame_->StopReading();
  if (list_.Count() == 0) {
    Speak(HistoryString(1110));
    return;
  }
  const bool active = IsActive();
  int sel = Selected();
  if (sel < 0) sel = 0;
  const int last = list_.Count() - 1;
  const int page = std::max(1, GetListCtrl().GetCountPerPage() - 1);
  if (key == VK_RETURN) {
    if (frame_) frame_->Navigate(list_.At(sel).address);
    Status(HistoryString(889));
    return;
  }
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) {
    (key == VK_SHIFT ? shift_ : key == VK_CONTROL ? ctrl_ : alt_) = true;
    if (active) Default();
    ShowTime(sel);
    return;
  }
  if (!active) {
    Status("");
    return;
  }
  switch (key) {
    case VK_PRIOR:
    case VK_UP:
      if (sel == 0) {
        Speak(HistoryString(1112));
        ShowTime(0);
      } else {
        MoveTo(key == VK_UP ? sel - 1 : sel - page);
      }
      return;
    case VK_NEXT:
    case VK_DOWN:
      if (sel == last) {
        Speak(HistoryString(1111));
        ShowTime(last);
      } else {
        MoveTo(key == VK_DOWN ? sel + 1 : sel + page);
      }
      return;
    case VK_HOME: MoveTo(0); return;
    case VK_END: MoveTo(last); return;
    case VK_LEFT:
      Speak(list_.At(sel).title);
      ShowTime(sel);
      return;
    case VK_RIGHT: {
      const CString time = GetListCtrl().GetItemText(sel, 1);
      Speak(list_.At(sel).title + ". " + time + ". " + ShownAddress(list_.At(sel).address));
      Status(time);
      return;
    }
    case VK_DELETE: {
      const bool yes = frame_ && frame_->Ask(HistoryString(1114), MB_YESNOCANCEL) == IDYES;
      if (yes) {
        RemoveAt(sel);
        Select(sel < list_.Count() ? sel : list_.Count() - 1);
        Invalidate();
        SaveHistory();
      }
      Status(yes ? HistoryString(1113) : CString());
      if (frame_) frame_->StopReading();
      return;
    }
    default:
      Default();
      Status("");
      return;
  }
}

void CHistoryView::OnKeyUp(UINT key, UINT, UINT) {
  const bool active = IsActive();
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) {
    (key == VK_SHIFT ? shift_ : key == VK_CONTROL ? ctrl_ : alt_) = false;
    if (active) Default();
    return;
  }
  if (key == VK_F1 && !ctrl_ && !shift_) return;
  if (active) Default();
  if (key >= 'A' && key <= 'Z') {
    const int sel = Selected();
    if (list_.Count() == 0 || sel < 0) {
      Speak(HistoryString(1110));
    } else {
      Speak(list_.At(sel).title);
      ShowTime(sel);
    }
  }
}

void CHistoryView::OnLButtonDown(UINT, CPoint point) {
  if (!IsActive()) return;
  const int before = Selected();
  Default();
  const int hit = GetListCtrl().HitTest(point);
  if (hit < 0 || hit >= list_.Count()) return;
  Select(hit);
  if (hit != before) {
    if (frame_) frame_->StopReading();
    Speak(list_.At(hit).title);
    ShowTime(hit);
  }
}

void CHistoryView::OnLButtonDblClk(UINT, CPoint point) {
  if (!IsActive()) return;
  Default();
  const int hit = GetListCtrl().HitTest(point);
  if (hit > 0 && hit < list_.Count() && frame_) frame_->Navigate(list_.At(hit).address);
}

void CHistoryView::OnSetFocus(CWnd* old) {
  CHistoryViewEx::OnSetFocus(old);
  if (frame_) frame_->AnnounceActivePane();
  const int sel = Selected();
  Speak(sel >= 0 && sel < list_.Count() ? list_.At(sel).title : HistoryString(1110), /*flush=*/false);
}

void CHistoryView::OnWhereAmI() {
  const int sel = Selected();
  Speak(sel >= 0 && sel < list_.Count() ? list_.At(sel).address : HistoryString(1110));
}

void CHistoryView::OnSize(UINT type, int cx, int cy) {
  CHistoryViewEx::OnSize(type, cx, cy);
  if (!frame_ || !settings_) return;
  CHistoryPaneSizing* sizing = frame_->GetHistorySizing();
  if (sizing && !frame_->IsLayoutPending() && settings_->GetBool(BoolSetting::kHistoryPaneShown)) {
    if (sizing->recordingState != 2 && cx != 0 && !(sizing->usePreviousSize && sizing->sizeRecorded)) {
      settings_->SetInt(IntSetting::kPreviousHistoryWidth, settings_->GetInt(IntSetting::kHistoryWidth));
      settings_->SetInt(IntSetting::kHistoryWidth, cx);
      sizing->sizeRecorded = true;
      sizing->recordingState = 2;
    }
    sizing->usePreviousSize = false;
  }
  settings_->Save();
}

void CHistoryView::OnDestroy() {
  SaveHistory();
  CHistoryViewEx::OnDestroy();
}
