// The application object, documents, views, frames, document templates and splitters.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "mfc/Wnd.h"
#include "win/registry.h"
#include "zelora/export.h"

ZELORA_API_BEGIN
// A class declares its own Create (and CreateEx) beside its bases' on purpose, with its own parameters.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

class CDocument;
class CView;
class CFrameWnd;
class CDocTemplate;

#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_IDS_APP_TITLE 0xE000
#define FWS_ADDTOTITLE 0x00008000L
#define ID_APP_ABOUT 0xE140

// What a frame needs to make its views.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  CWnd* m_pMainWnd = nullptr;
  CString m_strAppName;
  CString m_strRegistryKey;   // company name under Software (empty: no registry profile)
  CString m_strProfileName;   // the application's key under the company
  CString m_strCmdLine;       // the whole command line, program path included
  const char* m_lpCmdLine = "";  // the command line after the program path
  HINSTANCE m_hInstance = nullptr;

  // Takes the process's arguments (done by AfxWinMain); the whole command line joins them, quoted as needed.
  void SetCommandLine(int argc, char** argv);
  virtual BOOL InitApplication() { return TRUE; }
  virtual BOOL InitInstance() { return TRUE; }
  // The message loop: Qt's, with the window layer's queue pumped from it; ends when WM_QUIT is retrieved
  // (destroying the main window posts it). Answers ExitInstance's result.
  virtual int Run();
  virtual int ExitInstance();
  // Sees every retrieved message first: the windows from the message's own up to its top-level window,
  // then the application.
  virtual BOOL PreTranslateMessage(MSG* msg);
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  void SetRegistryKey(const char* company);
  void LoadStdProfileSettings(UINT) {}
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);

  // An icon of the resource module (see mfc/Image.h), or null.
  HICON LoadIcon(UINT id) const;

  void AddDocTemplate(CDocTemplate* docTemplate);
  CDocTemplate* GetDocTemplate(size_t index) const { return index < m_templates.size() ? m_templates[index] : nullptr; }
  // The new-document command: the first template opens a new document and its frame.
  void OnFileNew();

 private:
  HKEY SectionKey(const char* section, bool create);
  std::vector<CDocTemplate*> m_templates;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
int AfxMessageBox(const char* text, UINT type = MB_OK);
int AfxMessageBox(UINT textId, UINT type = MB_OK);
inline BOOL AfxSocketInit() { return TRUE; }
inline void AfxEnableControlContainer() {}
// The program's entry: makes the Qt application, runs the application object's InitInstance and Run.
int AfxWinMain(int argc, char** argv);

class CDocument : public CCmdTarget {
  DECLARE_DYNCREATE(CDocument)
 public:
  CDocument() = default;
  ~CDocument() override;
  virtual BOOL OnNewDocument() { return TRUE; }
  virtual void OnCloseDocument();
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return m_views; }
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  void SetTitle(const char* title) { m_strTitle = title; }
  const CString& GetTitle() const { return m_strTitle; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  CDocTemplate* m_pDocTemplate = nullptr;
  CString m_strTitle;
  BOOL m_bAutoDelete = TRUE;

 private:
  std::vector<CView*> m_views;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView() = default;
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  virtual void OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }
  virtual void OnDraw(CDC*) {}
  virtual void OnActivateView(BOOL, CView*, CView*) {}
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override { delete this; }

  CDocument* m_pDocument = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnPaint();
  void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd() = default;
  ~CFrameWnd() override;

  static const CRect rectDefault;
  // Creates the frame from resource `id`: its title (the text up to the first line break of string `id`),
  // menu and accelerators from the resource module.
  virtual BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* parent = nullptr, HMENU menu = nullptr, DWORD exStyle = 0,
              CCreateContext* context = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  // Places the pane (the child with id AFX_IDW_PANE_FIRST) over the whole client area, in pixels.
  virtual void RecalcLayout(BOOL notify = TRUE);
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual void ActivateFrame(int cmdShow = -1);
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  void SetMessageText(const char* text);
  void SetMessageText(UINT id);
  const CString& GetMessageText() const { return m_strMessage; }
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override { delete this; }

  BOOL m_bAutoMenuEnable = TRUE;
  HACCEL m_hAccelTable = nullptr;
  HMENU m_hMenuDefault = nullptr;
  UINT m_nIDHelp = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnDestroy();
  void OnSetFocus(CWnd* old);
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  DECLARE_MESSAGE_MAP()

 private:
  CView* m_pViewActive = nullptr;
  CString m_strMessage;
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  CDocTemplate(UINT id, const CRuntimeClass* docClass, const CRuntimeClass* frameClass, const CRuntimeClass* viewClass);
  virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
  CDocument* CreateNewDocument();
  CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
};

// One document per frame; every OpenDocumentFile makes a new document and a new frame (a new browser
// window); the first frame becomes the main window.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  using CDocTemplate::CDocTemplate;
  CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
};

// A splitter with its own layout in pixels: static rows and columns of panes (views or nested splitters),
// ideal and minimum sizes per row and column, bars between the panes, drawn by OnDrawSplitter.
class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

  CSplitterWnd();
  BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initialSize,
                          CCreateContext* context);
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  void SetRowInfo(int row, int ideal, int min);
  void SetColumnInfo(int col, int ideal, int min);
  void GetRowInfo(int row, int& current, int& min) const;
  void GetColumnInfo(int col, int& current, int& min) const;
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsChildPane(CWnd* wnd, int* row, int* col) const;
  virtual void RecalcLayout();
  // Calls OnDrawSplitter for every bar and the border; with no device context each invalidates its rectangle.
  void DrawAllSplitBars(CDC* dc, int cxInside, int cyInside);
  virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
  // The rectangles of the bars (for tests and dragging).
  std::vector<CRect> BarRects() const;
  void PostNcDestroy() override { delete this; }

 protected:
  struct RowColInfo {
    int nMinSize = 0;
    int nIdealSize = 0;
    int nCurSize = 0;
  };
  int m_nRows = 0, m_nCols = 0;
  std::vector<RowColInfo> m_rows, m_cols;
  int m_cxSplitter = 7, m_cySplitter = 7;        // the bars' drawn widths
  int m_cxSplitterGap = 7, m_cySplitterGap = 7;  // the distance between panes
  int m_cxBorder = 0, m_cyBorder = 0;            // the border around the panes
  // Calls `fn` with the rectangle of every pane (from the current sizes).
  void ForEachPane(const std::function<void(int row, int col, const CRect& rect)>& fn) const;

  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int m_dragRow = -1, m_dragCol = -1;  // the bar being dragged (after that row or column)
  int m_dragOffset = 0;                // where in the bar it was taken
};

namespace zelora::mfc {

// Scripted answers of modal steps (tests, and ZELORA_UI_SCRIPT for programs: answers separated by commas).
// A pop-up menu takes the next answer as the command chosen (0: none); message boxes take it as the button.
void PushScriptedAnswer(int answer);
bool TakeScriptedAnswer(int* answer);
bool HasScriptedAnswer();
// Writes the window's widget as "<name>.png" into ZELORA_SCREENSHOT_DIR when it is set; the path, or "".
std::string Screenshot(CWnd* wnd, const char* name);
// Installs the library's providers of the window layer (display, painting, menus, pre-translation).
void InstallLayerProviders();
// Joins the station's clipboard to the desktop's, on the GUI thread of a process whose Qt application shows
// on a real display (not "offscreen" or "minimal"; ZELORA_DESKTOP_CLIPBOARD=1 joins them under any platform,
// for tests): text this process sets on the station's clipboard is set on the desktop's clipboard, and text
// another program puts on the desktop's clipboard is set on the station's (CF_UNICODETEXT). Other data of the
// desktop leaves the station's clipboard as it is. Offscreen, the station's clipboard stays the station's
// own, so two stations never meet. The bridge goes with the Qt application. AfxWinMain calls it; true when
// the bridge is in place.
bool InstallDesktopClipboard();

}  // namespace zelora::mfc

#define ON_LOCAL_MESSAGE(msg, fn) ZEL_ENTRY((UINT)(msg), zelora::mfc::kLocalOnly, 0, 0, return p->fn(args.wParam, args.lParam);)
namespace zelora::mfc {
// The code of a message map entry that only messages of this process reach: from another process the
// message is dropped (it carries a pointer of its sender).
constexpr UINT kLocalOnly = 1;
}  // namespace zelora::mfc

#ifdef __clang__
#pragma clang diagnostic pop
#endif
ZELORA_API_END
