// The HTML view: a view that hosts the browser control of platform/html. The control's page window
// ("Internet Explorer_Server") lies over the view's whole client area, two windows below it ("Shell Embedding",
// then "Shell DocObject View"), as the platform's control puts it; the view's widget takes the
// keys, focus and mouse for it: the focus given to the view goes to the page window, and mouse messages go to
// it with the same client co-ordinates, so they reach the element under the pointer.
//
// The view draws the page itself for low-vision users (its text, styles, the component's highlight, zoom) from
// the page's DOM, never from its markup, and gives the page its geometry, so clicks reach what is drawn. A
// page drawn in part (more than 16 MB of text) ends with a line saying so.
//
// The control's DWebBrowserEvents2 arrive as the view's virtual functions; OnStatusTextChange's base shows
// the text in the frame's message bar.
#pragma once

#include <vector>

#include "html/browser.h"
#include "mfc/App.h"
#include "mfc/Collections.h"
#include "zelora/export.h"

namespace zelora::mfc {
class HtmlViewDrawing;
}

ZELORA_API_BEGIN

class CHtmlView : public CView {
  DECLARE_DYNCREATE(CHtmlView)
 public:
  CHtmlView();
  ~CHtmlView() override;

  IWebBrowser2* m_pBrowserApp = nullptr;

  // Navigation. `flags` are BrowserNavConstants; `post` bytes make the request a POST.
  void Navigate2(const char* url, DWORD flags = 0, const char* targetFrame = nullptr, const char* headers = nullptr,
                 const void* post = nullptr, DWORD postLength = 0);
  void Stop();
  void GoHome();
  void GoBack();
  void GoForward();
  void Refresh();
  // The document (with a reference for the caller), or null.
  LPDISPATCH GetHtmlDocument() const;
  LPDISPATCH GetApplication() const;
  CString GetLocationURL() const;
  CString GetLocationName() const;
  long GetLeft() const;
  long GetTop() const;
  BOOL GetBusy() const;
  HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out);
  void SetRegisterAsBrowser(BOOL register_);
  // The control's page window.
  HWND GetPageWindow() const { return m_hPage; }

  // DWebBrowserEvents2.
  virtual void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, CByteArray& postData,
                                 const char* headers, BOOL* cancel);
  // Within OnBeforeNavigate2: whether the navigation brings a frame of the page its first page, a frame that
  // has shown nothing yet (one that a page's script put in, or one of a page being loaded), rather than
  // moving the view's page or a frame that already showed one.
  BOOL IsFirstLoadOfFrame() const { return m_firstLoadOfFrame; }
  virtual void OnNavigateComplete2(const char* /*url*/) {}
  virtual void OnDocumentComplete(const char* /*url*/) {}
  virtual void OnNewWindow2(LPDISPATCH* /*dispatch*/, BOOL* /*cancel*/) {}
  virtual void OnTitleChange(const char* /*title*/) {}
  virtual void OnStatusTextChange(const char* text);
  virtual void OnDownloadBegin() {}
  virtual void OnDownloadComplete() {}
  virtual void OnNavigateError(const char* /*url*/, const char* /*targetFrame*/, DWORD /*status*/, BOOL* /*cancel*/) {}

  // What the control asks of its window. The file to save the page under ("SaveAs" with its user interface):
  // by default the save dialog, starting at `suggestedName`. Content the control does not show in place:
  // whether to open it with the desktop's program for it; by default a Yes/No message box naming the file.
  virtual BOOL OnChooseSaveFile(const char* suggestedName, CString* path);
  virtual BOOL OnConfirmOpen(const char* url, const char* fileName);
  // The page's script asks its user (alert, confirm, prompt): by default a modal dialog of the view's frame
  // window, captioned "Message from the page", with the page's text and OK (alert), OK and Cancel (confirm),
  // or an edit field holding *answer with OK and Cancel (prompt); TRUE when the user chose OK, with the text
  // entered in *answer.
  virtual BOOL OnPageDialog(zelora::html::PageDialog kind, const std::u16string& text, std::u16string* answer);

  // The user's own text style. Where the user's "Always Use My Font Face", "Always Use My Font Size" or
  // "Always Use My Colors" (DWORDs under HKEY_CURRENT_USER "Software\Microsoft\Internet Explorer\Settings")
  // is 1, the page is drawn with this face, size or text and background colours instead of its own. The
  // values are read at each drawing; WM_SETTINGCHANGE draws the page again.
  void SetUserTextStyle(const char* face, int pointSize, COLORREF color, COLORREF background);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(CDC* dc) override;
  // Prints the page as the view draws it: to `pdfPath` when given, else to the printer the print dialog chose
  // (or scripted).
  BOOL PrintPage(const char* pdfPath = nullptr);
  void OnFilePrint() { PrintPage(); }
  // How many times the view made its drawing of the page (diagnostics and tests).
  UINT GetDrawingCount() const;
  // The rectangles of the component's highlight border in client co-ordinates, one per line.
  std::vector<CRect> GetHighlightRects() const;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  HRESULT OnEvent(DISPID id, DISPPARAMS* params);
  struct Sink;
  Sink* m_sink = nullptr;
  HWND m_hEmbedding = nullptr;  // the windows between the view and its page window
  HWND m_hDocObject = nullptr;
  HWND m_hPage = nullptr;
  zelora::mfc::HtmlViewDrawing* m_drawing = nullptr;
  BOOL m_firstLoadOfFrame = FALSE;
};

ZELORA_API_END
