// Dialogs from the resource bundles' dialog templates, and data exchange with their controls.
//
// - A dialog is a "#32770" window; its controls are the template's, made in template order (which is the
//   tab order), placed by Qt layouts from the template's layout tree (or at their `at` rectangles).
// - DoModal disables the owner and runs a nested event loop (the window layer's queue and timers go on
//   being served) until EndDialog. The dialog is shown after OnInitDialog unless its template says `hidden`:
//   whether it is visible stays the program's. A scripted answer waiting when DoModal starts is taken as the
//   button the user pressed once the dialog is open (a WM_COMMAND of that id).
// - Create makes a modeless dialog; a modeless dialog that deletes itself does so in PostNcDestroy.
// - Keys: Enter presses the focused push button, else the default button (IDOK without one), unless the
//   focused control wants Enter (a multi-line edit with want-return); Esc is IDCANCEL; Tab and Shift+Tab
//   move through the tab order; F1 sends WM_HELP with the focused control's id, handle and the middle of its
//   rectangle (screen coordinates).
// - A parent of another process cannot be a parent here: such a dialog is top-level and topmost, the
//   foreign window kept as its owner of record (GetForeignOwner).
// - DDX/DDV both ways: texts, numbers (with DDV ranges), checks, radio indexes, combo and list indexes and
//   texts, control binding. A failed exchange or validation shows a message box, keeps the dialog open and
//   puts the focus on the control.
#pragma once

#include "mfc/Controls.h"
#include "zelora/export.h"

ZELORA_API_BEGIN
// A class declares its own Create (and CreateEx) beside its bases' on purpose, with its own parameters.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

class CDataExchange;
namespace zelora::res {
struct DialogTemplate;
}

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
  ~CDialog() override;

  UINT m_nIDTemplate = 0;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;
  // The module whose bundle holds the template (null: the resource module).
  HINSTANCE m_hTemplateInstance = nullptr;
  // A template made by the program itself, used instead of the bundle's when set.
  const zelora::res::DialogTemplate* m_lpDialogTemplate = nullptr;

  // A modeless dialog; false when the template is missing or a window cannot be made.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Creates a modeless dialog owned by a window of another process (see above).
  BOOL CreateForForeignOwner(UINT templateId, HWND owner);
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange*) {}
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  BOOL PreTranslateMessage(MSG* msg) override;
  HWND GetForeignOwner() const { return m_foreignOwner; }
  // Whether DoModal's loop runs now, and the result EndDialog gave.
  BOOL IsModal() const { return m_inModal; }
  int GetModalResult() const { return m_nModalResult; }

 protected:
  LRESULT OnInitDialogMessage(WPARAM, LPARAM);
  LRESULT OnGetDefId(WPARAM, LPARAM);
  LRESULT OnSetDefId(WPARAM, LPARAM);
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateFromTemplate(UINT templateId, HWND parent, HWND foreignOwner);
  BOOL m_inModal = FALSE;
  BOOL m_ended = FALSE;
  int m_nModalResult = -1;
  UINT m_defId = IDOK;
  HWND m_foreignOwner = nullptr;
  bool m_templateHidden = false;
  class QEventLoop* m_loop = nullptr;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  // The control being exchanged (the one Fail puts the focus on).
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  // Ends the exchange as failed: focus to the last prepared control; throws the failure UpdateData catches.
  [[noreturn]] void Fail();
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

// The failure Fail throws (UpdateData catches it).
struct CUserException {};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group starting at `id` (-1: none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max);
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int max);

#ifdef __clang__
#pragma clang diagnostic pop
#endif
ZELORA_API_END
