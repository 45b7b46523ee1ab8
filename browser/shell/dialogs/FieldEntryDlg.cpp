#include "browser/shell/dialogs/FieldEntryDlg.h"

#include <cstring>
#include <string>

#include "browser/shell/dialogs/PopupHelp.h"
#include "media/sound.h"
#include "speech_services/settings/Settings.h"

namespace {

constexpr int kSingleLineEdit = 295;
constexpr int kMultiLineEdit = 297;
constexpr int kLabelStatic = 1042;

const CPopupHelpEntry kFieldEntryHelp[] = {{IDOK, 527}, {IDCANCEL, 528}, {kSingleLineEdit, 526}, {kMultiLineEdit, 529}};

ELTCLASS FieldClassOf(IDaxNode* node) {
  ELTCLASS cls = static_cast<ELTCLASS>(0);
  IDispatch* dispatch = nullptr;
  if (FAILED(node->GetAttributes(&dispatch)) || !dispatch) return cls;
  IDaxPacketAttributes* attributes = nullptr;
  if (SUCCEEDED(dispatch->QueryInterface(IID_IDaxPacketAttributes, reinterpret_cast<void**>(&attributes))) &&
      attributes) {
    attributes->get_ELTCLASS(&cls);
    attributes->Release();
  }
  dispatch->Release();
  return cls;
}

// The field's "maxlength" as a number; -1 without it.
LONG FieldMaxLength(IDaxNode* node) {
  LONG limit = -1;
  IDispatch* dispatch = nullptr;
  if (FAILED(node->get_NodeSelector(&dispatch)) || !dispatch) return limit;
  IDaxNodeSelector* selector = nullptr;
  if (SUCCEEDED(dispatch->QueryInterface(IID_IDaxNodeSelector, reinterpret_cast<void**>(&selector))) && selector) {
    BSTR name = CString("maxlength").AllocSysString();
    LONG value = 0;
    if (SUCCEEDED(selector->GetAttributeLong(name, &value))) limit = value;
    SysFreeString(name);
    selector->Release();
  }
  dispatch->Release();
  return limit;
}

CString NodeText(IDaxNode* node, bool label) {
  BSTR text = nullptr;
  const HRESULT hr = label ? node->get_Label(&text) : node->get_Text(&text);
  CString result;
  if (SUCCEEDED(hr) && text) result = CString(static_cast<const char16_t*>(text));
  SysFreeString(text);
  return result;
}

// Overwrites a copy of typed text before it is dropped.
void Wipe(CString& text) {
  const int length = text.GetLength();
  if (length > 0) {
    std::memset(text.GetBuffer(length), 0, static_cast<size_t>(length));
    text.ReleaseBuffer(0);
  }
  text.Empty();
}

}  // namespace

BEGIN_MESSAGE_MAP(CFieldEntryDlg, CDialog)
  ON_WM_HELPINFO()
  ON_EN_MAXTEXT(kMultiLineEdit, OnTextLimit)
  ON_EN_MAXTEXT(kSingleLineEdit, OnTextLimit)
END_MESSAGE_MAP()

CFieldEntryDlg::CFieldEntryDlg(IDaxNode* node, CSettings* settings, CWnd* parent)
    : CDialog(IDD, parent), node_(node), settings_(settings) {
  if (node_) {
    node_->AddRef();
    singleLine_ = NodeText(node_, /*label=*/false);
    multiLine_ = singleLine_;
  }
}

CFieldEntryDlg::~CFieldEntryDlg() {
  Wipe(singleLine_);
  Wipe(multiLine_);
  if (node_) node_->Release();
}

void CFieldEntryDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kSingleLineEdit, singleLine_);
  DDX_Text(dx, kMultiLineEdit, multiLine_);
}

BOOL CFieldEntryDlg::OnInitDialog() {
  LONG limit = -1;
  if (node_) {
    class_ = FieldClassOf(node_);
    limit = FieldMaxLength(node_);
  }
  CWnd* single = GetDlgItem(kSingleLineEdit);
  CWnd* multi = GetDlgItem(kMultiLineEdit);
  // A password is masked before its text goes in, and never put into the hidden multi-line edit, whose text
  // other programs of the desktop may read.
  const bool password = class_ != ELTCLASS_TEXTAREA && class_ != ELTCLASS_INPUT_Text;
  if (password) {
    Wipe(multiLine_);
    if (single) single->SendMessage(EM_SETPASSWORDCHAR, 42, 0);
  }
  CDialog::OnInitDialog();
  CWnd* shown = single;
  if (class_ == ELTCLASS_TEXTAREA) {
    if (single) single->ShowWindow(SW_HIDE);
    shown = multi;
  } else {
    if (multi) multi->ShowWindow(SW_HIDE);
  }
  if (limit > 0 && shown) shown->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  if (node_) SetDlgItemText(kLabelStatic, NodeText(node_, /*label=*/true));
  return TRUE;
}

void CFieldEntryDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (node_) {
    BSTR text = (class_ == ELTCLASS_TEXTAREA ? multiLine_ : singleLine_).AllocSysString();
    node_->put_Text(text);
    if (text) {
      std::memset(text, 0, SysStringLen(text) * sizeof(*text));
      SysFreeString(text);
    }
  }
  EndDialog(IDOK);
}

void CFieldEntryDlg::OnTextLimit() {
  if (!settings_) return;
  std::string sound = settings_->GetString(StringSetting::kProgramFolder);
  if (!sound.empty() && sound.back() != '\\' && sound.back() != '/') sound += '\\';
  sound += "zelerror.wav";
  PlaySound(sound.c_str(), nullptr, SND_ASYNC | SND_FILENAME);
}

BOOL CFieldEntryDlg::OnHelpInfo(HELPINFO* info) { return ShowPopupHelp(this, info, kFieldEntryHelp); }

INT_PTR RunFieldEntryDialog(IDaxNode* node, CSettings* settings, CWnd* parent) {
  CFieldEntryDlg dialog(node, settings, parent);
  return dialog.DoModal();
}
