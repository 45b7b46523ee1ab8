// The platform's common dialogs: file open and save in a chooser of the library's own, whose controls are
// windows of the layer that a reader of the desktop reads as it reads any other dialog; font, colour and print
// over Qt's own (never the desktop's native ones); and the help control's text pop-up.
//
// Scripted answers (tests, and programs run with ZELORA_UI_SCRIPT): a dialog first takes a scripted text,
// which is its answer with OK - the file's path; the font as "<face>;<points>[;bold][;italic][;underline]
// [;strikeout][;#rrggbb]"; the colour as "#rrggbb"; the print target as the path of a PDF file - else a
// scripted number, the button (IDCANCEL cancels). Offscreen with neither, a dialog answers IDCANCEL.
#pragma once

#include <string>

#include "mfc/Dialog.h"
#include "win/display.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class QPrinter;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;  // "Text|*.txt|..." as the class library takes it, '|' replaced by NULs
  DWORD nFilterIndex;  // 1-based
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  LPCSTR lpstrDefExt;
} OPENFILENAMEA, OPENFILENAME;

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_EFFECTS 0x00000100
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_LIMITSIZE 0x00002000
#define CF_NOSCRIPTSEL 0x00800000
typedef struct tagCHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  LOGFONTA* lpLogFont;
  INT iPointSize;  // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  INT nSizeMin;
  INT nSizeMax;
} CHOOSEFONTA, CHOOSEFONT;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
typedef struct tagCHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
} CHOOSECOLORA, CHOOSECOLOR;

class CFileDialog : public CObject {
 public:
  // `filter`: "<name>|<pattern>[;<pattern>]|...|" as the class library takes it.
  CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  CString GetPathName() const { return m_path; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  OPENFILENAME m_ofn{};

 private:
  BOOL m_open;
  CString m_defExt, m_fileName, m_filter, m_path;
  CWnd* m_parent;
};

class CFontDialog : public CObject {
 public:
  CFontDialog(LOGFONTA* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, CDC* printer = nullptr,
              CWnd* parent = nullptr);
  CFontDialog(const CHARFORMAT2& initial, DWORD flags = CF_SCREENFONTS, CDC* printer = nullptr, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  CString GetFaceName() const { return m_font.lfFaceName; }
  int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
  BOOL IsBold() const { return m_font.lfWeight >= FW_BOLD; }
  BOOL IsItalic() const { return m_font.lfItalic; }
  BOOL IsUnderline() const { return m_font.lfUnderline; }
  BOOL IsStrikeOut() const { return m_font.lfStrikeOut; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  void GetCurrentFont(LOGFONTA* font) const { *font = m_font; }
  // The chosen font as a rich edit character format (face, size, effects, colour).
  void GetCharFormat(CHARFORMAT2& cf) const;
  CHOOSEFONT m_cf{};

 private:
  LOGFONTA m_font{};
  CWnd* m_parent;
};

class CColorDialog : public CObject {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  CHOOSECOLOR m_cc{};

 private:
  CWnd* m_parent;
};

class CPrintDialog : public CObject {
 public:
  explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = 0, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  // Where the chosen target prints: a PDF file (scripted, or chosen as such) or the printer Qt's dialog set.
  BOOL Configure(QPrinter* printer) const;
  CString GetDeviceName() const { return m_device; }

 private:
  CWnd* m_parent;
  CString m_device;      // the printer's name, or the PDF file's path
  bool m_pdf = false;
  QPrinter* m_chosen = nullptr;
};

// The help control: HH_DISPLAY_TEXT_POPUP (14) shows the record's text at its point in a pop-up window
// (class "zelora_popup", its window text the help text) owned by `caller`, closed by the next key or click.
// Other commands answer null. No outside control is loaded.
HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);
inline HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  return HtmlHelpA(caller, file, command, data);
}

namespace zelora::mfc {
// Scripted texts of the common dialogs (see above), first in, first out.
void PushScriptedText(const std::string& text);
bool TakeScriptedText(std::string* text);
}  // namespace zelora::mfc

ZELORA_API_END
