// CGraphicsView: the browser pane, pane (0,0) of the frame's text-and-graphics splitter. It hosts the browser
// control, is the system's single entry for navigation, runs the component's time slices on its Run timer,
// resets the frame's per-page state for each new document, guards against unwanted new windows, and is one
// of the reading cursor's outputs (it highlights the position being read).
//
// The view's Stop stops the browser control, while a line output's Stop must do nothing: the view is a line
// output through its member GetLineOutput(), so the two never meet.
#pragma once

#include "browser/reader/MidiPlayer.h"
#include "browser/reader/ReaderPorts.h"
#include "dax/com/OrvDaxLib.h"
#include "mfc/HtmlView.h"
#include "mfc/String.h"
#include "speech_services/lines/LineListOutput.h"
#include "zelora/export.h"

ZELORA_API_BEGIN
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

class CAnnouncer;
class CLineCursor;
class CMainFrame;
class CPageReader;
class CSettings;

class CGraphicsView : public CHtmlView, public IReaderGraphicsView {
  DECLARE_DYNCREATE(CGraphicsView)

 public:
  static constexpr UINT kRunTimerId = 10042;

  CGraphicsView();
  ~CGraphicsView() override;
  CGraphicsView(const CGraphicsView&) = delete;
  CGraphicsView& operator=(const CGraphicsView&) = delete;

  // Every navigation of the system goes through here.
  void Navigate(const char* address, DWORD flags = 0, const char* targetFrame = nullptr,
                const char* headers = nullptr, const void* post = nullptr, DWORD postLength = 0);
  void Stop();
  void ScheduleRun(UINT milliseconds);
  virtual void GoBack();
  virtual void GoForward();
  virtual void Refresh();
  HRESULT ExecDocumentCommand(DWORD command);
  void UpdatePageState(const CString& address);

  // The view as an output of the reading cursor: lines and stop do nothing; the position is highlighted.
  ILineListOutput* GetLineOutput() { return &lineOutput_; }
  void SetPosition(CNodePosition position);

  // IReaderGraphicsView.
  void PostNewAddress(const CString& address) override;
  void SetRunTimer(UINT milliseconds) override { ScheduleRun(milliseconds); }
  void ScreenToClient(POINT* point) override;
  void ScreenToClient(LPPOINT point) const { CWnd::ScreenToClient(point); }
  void GetWindowRect(RECT* rect) override;
  void GetWindowRect(LPRECT rect) const { CWnd::GetWindowRect(rect); }
  void SetWindowSize(int cx, int cy) override;
  void Navigate(const CString& address) override;
  void UpdatePageAtCurrentLocation() override;

  // Where the first update goes for a command line (the text after the program path): an address with
  // "http" from there on; else a page (".htm") or Internet shortcut (".url") path cut from the end; else home.
  // "/nl" and the blank after it are skipped first.
  enum class StartPage { kAddress, kHome };
  static StartPage StartAddress(const CString& commandLine, CString* address);

  // The view's state, for the frame and tests.
  int GetInstanceNumber() const { return instance_; }
  int GetPageUpdates() const { return pageUpdates_; }
  bool GetScriptFlag() const { return scriptFlag_; }
  int GetNavigationsInFlight() const { return navigationsInFlight_; }

  // CHtmlView.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitialUpdate() override;
  void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, CByteArray& postData,
                         const char* headers, BOOL* cancel) override;
  void OnStatusTextChange(const char* text) override;
  void OnDownloadBegin() override;
  void OnDownloadComplete() override;
  void OnTitleChange(const char* title) override;
  void OnNewWindow2(LPDISPATCH* dispatch, BOOL* cancel) override;
  // The page's alert, confirm or prompt: the reading stops, so that the dialog is heard; a new page shown while
  // it is open (its load handler asked) is taken up once the page's dialogs are closed.
  BOOL OnPageDialog(zelora::html::PageDialog kind, const std::u16string& text, std::u16string* answer) override;

 protected:
  LRESULT OnScrollView(WPARAM wParam, LPARAM lParam);  // "nWmScrollView"
  void OnKillFocus(CWnd* now);
  void OnSetFocus(CWnd* old);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // The zoom of STRING 30 for every frame of the page, and the zoom menu's mark.
  void ApplyZoom(int frames);

 private:
  class LineOutput : public ILineListOutput {
   public:
    explicit LineOutput(CGraphicsView* view) : view_(view) {}
    void SetLines(CLineList*) override {}
    void AppendLines(CLineList*) override {}
    void Stop() override {}
    void SetPosition(CNodePosition position) override { view_->SetPosition(position); }

   private:
    CGraphicsView* view_;
  };
  LineOutput lineOutput_{this};

 protected:
  int downloading_ = 0;
  CMainFrame* pFrame_ = nullptr;
  UINT_PTR runTimer_ = 0;
  CSettings* pSettings_ = nullptr;
  CAnnouncer* announcer_ = nullptr;
  CLineCursor* lineCursor_ = nullptr;
  IDaxBrowser* browser_ = nullptr;
  int titleChanged_ = 1;
  CString lastTitle_;
  CMidiPlayer cuePlayer_;
  bool scriptFlag_ = true;
  int navigationsInFlight_ = 0;
  int instance_ = 0;
  int pageUpdates_ = 0;

 private:
  // Takes the frame and the parts it lends (the frame as the reader's port; the main frame's own members
  // when the parent is a CMainFrame).
  void TakeParts();
  // The normal-text display class (STRING 11 face, INT 46 size, INT 47-49 colour, INT 50-52 background) as the
  // style the page is drawn with where the user's "Always Use My ..." choices are on.
  void ApplyUserTextStyle();
  IReaderFrame* port_ = nullptr;
  CPageReader* pageReader_ = nullptr;
  int pageDialogs_ = 0;      // the page's dialogs open
  bool addressHeld_ = false;  // a new document came while one was: its address waits in heldAddress_
  CString heldAddress_;
};

#ifdef __clang__
#pragma clang diagnostic pop
#endif
ZELORA_API_END
