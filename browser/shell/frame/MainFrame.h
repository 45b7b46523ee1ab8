// CMainFrame: the browser window. It owns, for its window, the settings store, the reading cursor, the
// announcer, the dial-up helper, the speech output manager, the web-access component and the reading
// controller; it builds the bars (rebar with toolbar, busy animation and address box; status bar) and the four
// panes in three splitters:
//
//   status splitter "Status and Other Views" (2 x 1)
//     (0,0) history splitter "History and Other Views" (1 x 2)
//             (0,0) CHistoryView
//             (0,1) text-and-graphics splitter "Text and Graphics Views" (2 x 1)
//                     (0,0) CGraphicsView
//                     (1,0) CTextView
//     (1,0) CStatusView
//
// The frame is the reader's IReaderFrame and the history pane's IHistoryFrame. Its code is split over several
// source files by area; each section below names the file that defines it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "browser/reader/ReaderPorts.h"
#include "browser/shell/history/HistoryFrame.h"
#include "dax/com/OrvDaxLib.h"
#include "mfc/App.h"
#include "mfc/Bars.h"
#include "mfc/Collections.h"
#include "mfc/Controls.h"
#include "mfc/String.h"
#include "win/types.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN
// The frame overrides the reader port's and the class library's operations of the same names on purpose.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

class CAnnouncer;
class CDefaultBrowserOffer;
class CDialUpHelper;
class CGraphicsView;
class CHistoryView;
class CLineCursor;
class CLineList;
class CMainSplitter;
class CPageReader;
class CPageSummary;
class CSettings;
class CSpeechManager;
class CStatusView;
class CTextView;

// Private messages of the browser (numbers above WM_USER, fixed).
#define WM_LOAD_URL 0x709            // a second instance handed an address over ("temp"/"LoadUrl")
#define WM_ZEL_LINKS_READY 0x70A     // the reading controller's link collection is complete
#define WM_ZEL_NEW_DOCUMENT 0x70C    // to the graphics view: wParam a heap CString with the new address
#define WM_ZEL_COLLECTED 0x70D       // the collection with cookie 8 is complete
#define WM_ZEL_ACCESSKEYS_READY 0x70E  // the access-key collection is complete

// Control ids of the frame's bars.
#define ID_ZEL_TOOLBAR 0xE800
#define ID_ZEL_ADDRESS_BOX 0xE801
#define ID_ZEL_ANIMATION 0xE802
#define ID_ZEL_REBAR 0xE804
#define ID_ZEL_STATUS_BAR 0xE807

class CMainFrame : public CFrameWnd, public IReaderFrame, public IHistoryFrame {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  // ======================================================================================================
  // MainFrame.cpp: members, construction, creation of the window and its panes, closing, accessors, the
  // reader's and the history pane's ports.
  // ======================================================================================================

  // Resource ids of the frame (menu, accelerators and icon of the resource library).
  static constexpr UINT kIdFrameResource = 136;
  // Favorites menu items: command 3584 + index of the address.
  static constexpr UINT kFirstFavoriteId = 3584;
  static constexpr UINT kLastFavoriteId = 32767;
  // Toolbar: eleven button places.
  static constexpr int kToolbarButtons = 11;
  // The frame's timers.
  static constexpr UINT_PTR kTimerVarnook = 1;
  static constexpr UINT_PTR kTimerFirstReading = 2;
  static constexpr UINT_PTR kTimerDefaultBrowserDialog = 3;
  static constexpr UINT_PTR kTimerCloseAgain = 4;

  CMainFrame();
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // Process-wide: frames alive, and the first frame while it is hidden (closed while others were open).
  static int GetFrameCount();
  static CMainFrame* GetHiddenFirstFrame();

  BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                 CCreateContext* context = nullptr) override;
  BOOL DestroyWindow() override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  int OnCreate(LPCREATESTRUCT cs);
  void OnClose();

  // Starts the desktop reading program when no "Varnook" window exists (first frame only); its 50 polls for
  // the window run on a 100 ms timer.
  void StartDesktopProgram();
  // Builds or rebuilds the toolbar from INT 101-113.
  void SetUpToolbar();
  // Rebuilds the rebar's bands.
  void ShowBands(BOOL toolbarShown, BOOL addressShown);
  // The settings of the component that the frame keeps (at creation; the option dialogs push them again).
  void PushSettingsIntoComponent();
  // The default voice language checked against the engine, and the speech submenu's language items.
  void SetUpSpeechMenu();
  // STRING 32, the program folder with its trailing separator.
  CString ProgramFolder() const;
  // The "Varnook" window when its process runs this installation's desktop reading program; null otherwise.
  HWND FindDesktopProgram() const;
  // "ZEL_CLOSING" to that window, when there is one.
  void PostClosingToDesktopProgram();

  // Accessors (the parts live as long as the frame; GetBrowser adds a reference for the caller).
  CSettings* GetSettings() override { return pSettings_; }
  IDaxBrowser* GetBrowser();
  CAnnouncer* GetAnnouncer() override { return announcer_; }
  CLineCursor* GetLineCursor() const { return lineCursor_; }
  CSpeechManager* GetSpeechManager() const { return speechManager_; }
  CPageReader* GetPageReader() const { return pageReader_; }
  CGraphicsView* GetGraphicsView() const;
  CTextView* GetTextView() const { return textView_; }
  CHistoryView* GetHistoryView() const;
  CStatusView* GetStatusView() const;
  CMainSplitter* GetStatusSplitter() const { return statusSplitter_; }
  CMainSplitter* GetHistorySplitter() const { return historySplitter_; }
  CMainSplitter* GetTextGraphicsSplitter() const { return textGraphicsSplitter_; }
  CToolBar& GetToolBar() { return wndToolBar_; }
  CReBar& GetReBar() { return wndReBar_; }
  CComboBoxEx& GetAddressBox() { return wndAddress_; }
  CAnimateCtrl& GetAnimation() { return wndAnimate_; }
  CStatusBar& GetStatusBar() { return wndStatusBar_; }
  CMenu& GetFrameMenu() { return menu_; }
  int GetFrameNumber() const { return frameNumber_; }
  bool ArePanesCreated() const { return panesCreated_; }

  // Helpers every command file uses: the status bar's text (resource string `id`), the error sound
  // (STRING 32 + "zelerror.wav", asynchronous), and the text view's key-state reset.
  void SetStatusTextId(UINT id);
  void PlayErrorSound();
  void ResetKeyState();
  // How many times the error sound was played (tests).
  int GetErrorSoundCount() const { return errorSounds_; }
  // After each update of the page (the graphics view calls it): with ZELORA_SCREENSHOT_DIR set, the window's
  // picture goes there as "zel-<frame number>-<page>.png"; a page updated again at the same address replaces
  // its picture.
  void OnPageShown();
  // The page updates so far.
  int GetPagesShown() const { return pagesShown_; }
  // A change of the system's settings reaches the views too (the page is drawn with the user's colours).
  LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);

  // IReaderFrame (the calls not split out below).
  void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void GetWindowRect(RECT* rect) override;
  void GetWindowRect(LPRECT rect) const { CWnd::GetWindowRect(rect); }
  void MoveWindow(int x, int y) override;
  using CWnd::MoveWindow;
  void GetWorkArea(RECT* rect) override;
  void RecalcLayout() override;
  void RecalcLayout(BOOL notify) override;
  void ActivateTextView() override;
  void ActivateGraphicsView() override;
  INT_PTR RunFieldEntryDialog(IDaxNode* node, CSettings* settings) override;
  bool Confirm(const CString& text) override;
  ReaderParts GetReaderParts() override;
  LRESULT SendFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  ReaderPaneSizing* GetPaneSizing() override { return &sizing_; }

  // IHistoryFrame.
  void SetStatusText(const CString& text) override;
  bool IsHistoryActive() override;
  void StopReading() override;
  void Navigate(const CString& address) override;
  int Ask(const CString& text, UINT type) override;
  bool IsLayoutPending() override { return sizing_.layoutPending; }
  bool IsSizingOrMaximised() override;
  CHistoryPaneSizing* GetHistorySizing() override;

  // ======================================================================================================
  // MainFrameMessages.cpp: the registered and private messages, the message map, the hand-off's first side.
  // ======================================================================================================

  // Registers the browser's messages (in their order) and completes the message map; run once at start,
  // before any window exists (CZelApp::InitInstance, and FrameHost in tests).
  static void RegisterMessages();
  // The registered numbers (process-wide).
  static UINT s_msgStopSpeaking;        // "ZEL_STOP_SPEAKING"
  static UINT s_msgEmbeddedObject;      // "nWmEmbeddedObjectActivated"
  static UINT s_msgStartedTov;          // "ZEL_STARTED_TOV"
  static UINT s_msgClosing;             // "ZEL_CLOSING"
  static UINT s_msgRasDialEvent;        // "RasDialEvent"
  static UINT s_msgSpeechMarker;        // "SPCH_MARKER"
  static UINT s_pageEventIds[7];        // low 16 bits of the seven "ID_MENU_JSEVENT_" numbers
  // WM_LOAD_URL: takes the address a second instance stored, deletes "temp" and navigates to it.
  LRESULT OnLoadUrl(WPARAM wParam, LPARAM lParam);
  // The address the last hand-off brought (tests).
  const CString& GetLastHandOff() const { return lastHandOff_; }
  // Whether the process that sent the message being handled runs this program (this process does), and
  // whether `window` is a live window of that process.
  static bool SenderRunsThisProgram();
  static bool SenderOwnsWindow(HWND window);
  // The executable of a process ("" when it cannot be told), resolved.
  static std::string ProcessExecutable(DWORD pid);

  // ======================================================================================================
  // MainFrameDialogs.cpp: the browser dialogs, each run modally; IDOK, or IDCANCEL when cancelled.
  // ======================================================================================================

  INT_PTR RunSettingsDialog();             // CSettingsDlg, IDD 151 (869)
  INT_PTR RunOptionsDialog();              // COptionsDialog, IDD 161 (871)
  INT_PTR RunReadingOptionsDialog();       // CReadingOptionsDialog, IDD 202 (872)
  INT_PTR RunSearchEnginesDialog();        // CSearchEnginesDlg, IDD 200 (926)
  INT_PTR RunSearchDialog();               // CSearchDlg, IDD 174 (912)
  INT_PTR RunToolbarDialog();              // CToolbarDialog (996)
  INT_PTR RunAnimationDialog();            // CAnimationDialog (1737)
  INT_PTR RunDefaultBrowserDialog();       // CDefaultBrowserDialog, IDD 168 (first frame's offer)
  // CElementListDialog, IDD 204: mode 0 links, 1 access keys; `entries` the entries' texts, `selection` the
  // initial entry. On IDOK *chosen is the entry chosen and *activate whether its activate choice closed it.
  INT_PTR RunElementListDialog(int mode, const CStringArray& entries, int selection, int* chosen, bool* activate);
  // The offer to become the default browser, which the process's first frame alone owns (null in the others):
  // it begins at the window's first showing; a timer watches for the end of the first page's reading, which
  // the offer is told; the dialog it asks for opens from the frame's own timer, once that timer comes round.
  void BeginDefaultBrowserOffer();
  void WatchFirstReading();
  CDefaultBrowserOffer* GetDefaultBrowserOffer() const { return defaultBrowserOffer_; }
  // The definition of the chosen search engine (for "?"); false when there is none.
  bool ReadSearchEngine(CString* definition);
  // The dial-up helper (given the announcer), its state and its two actions.
  void CreateDialUpHelper();
  void DeleteDialUpHelper();
  bool IsDialUpConnected();
  void DialUpHangUp();
  void DialUpDial();

  // ======================================================================================================
  // MainFrameNavigation.cpp: address box, navigation and edit commands.
  // ======================================================================================================

  CString GetAddressText() override;
  void SetAddressText(const CString& address);
  void StartBusyAnimation();
  void RunEngineSearch(CString definition, CString terms);
  void RunPdfConversion(const CString& address);
  int ExecCommand(const char* name);
  void GetPageSummary(CPageSummary* summary);
  // The reading pane becomes active (the text view's setting decides which ends active).
  void ChooseReadingPane();
  void OnOK();                   // 1
  void OnFileOpen();             // 57601
  void OnBack();                 // 842
  void OnForward();              // 843
  void OnHome();                 // 844
  void OnNewMail();              // 882
  void OnCloseWindow();          // 944
  void OnPrint();                // 57607
  void OnFind();                 // 912
  void OnFindNext();             // 929
  void OnFindFromCurrent();      // 930
  void OnFindPrevious();         // 931
  void OnCut();                  // 902
  void OnCopy();                 // 899
  void OnPaste();                // 900
  void OnSelectAll();            // 932
  void OnSetMark();              // 916
  void OnReadFromMark();         // 917
  void OnSpeakSelection();       // 933
  void OnImpliedSubmission();    // 994
  // Enter's rules for a typed text (also the Open dialog's): a file's path opens the file, "/" searches the
  // page, "?" the web, a PDF address goes to the conversion, anything else is navigated to; `choosePane` makes
  // the reading pane active first.
  void HandleAddressText(const CString& typed, bool choosePane);
  // Opens an address or a file's path: through the PDF conversion when it applies, else in the page pane.
  void OpenAddress(const CString& address);
  // Whether the history or the status pane is the active view.
  bool IsListPaneActive();
  // Find next (929), from the current position (930), previous (931).
  void FindAgain(UINT command, int direction);
  // Cut, copy and paste: WM_CUT, WM_COPY or WM_PASTE and the text that confirms it.
  void EditCommand(UINT message, UINT textId);
  // The status bar shows a text and it is spoken (flushing).
  void SayStatus(const CString& text);
  // What a collecting request refused for want of a page or of text says (other errors say nothing here).
  void AnswerCollectError(int error);
  // The address a typed text ending in ".pdf" (any case, trailing blanks ignored) is converted from: trailing
  // blanks removed and "http://" put before a bare host and path; empty when the text names no PDF.
  static CString PdfConversionAddress(const CString& typed);
  // A link's address as the status bar shows it and the element information says it: without the user name
  // and password its host may be given with ("http://www.bank.example@other.example/" is other.example's), so
  // that the host heard is the one the link goes to and no password is said aloud.
  static CString ShownLinkAddress(const CString& address);
  // A selection spoken in part: its length in characters (a double-byte character counts once), and the head
  // (the first `unit` characters, cut before the last delimiter among them) and tail (the last `unit`
  // characters, from the first word start among them).
  static int SplitSelection(const std::string& text, int unit, const std::string& delimiters, std::string* head,
                            std::string* tail);

  // ======================================================================================================
  // MainFrameReading.cpp: reading and speech commands.
  // ======================================================================================================

  void SetReadingMode(int mode) override;
  void SetForcedLanguage(int primary, int sublanguage);
  bool HasLanguage(int language);
  void ApplyZoom(float factor);
  void OnReadingMode(UINT id);         // 855-863
  void OnSpeakReadingMode();           // 1041
  void OnNextReadingMode();            // 1056
  void OnSettingsDialog();             // 869
  void OnOptionsDialog();              // 871
  void OnReadingOptionsDialog();       // 872
  void OnSearchEngines();              // 926
  void OnVoiceLanguageAuto();          // 892
  void OnVoiceLanguageEnglishUS();     // 904
  void OnVoiceLanguageEnglishUK();     // 905
  void OnVoiceLanguageSpanish();       // 906
  void OnVoiceLanguageFrench();        // 907
  void OnVoiceLanguageGerman();        // 908
  void OnVoiceLanguageItalian();       // 909
  void OnVoiceLanguagePortuguese();    // 910
  void OnVoiceLanguageFinnish();       // 911
  void OnDefaultVoiceLanguage(UINT id);  // 953-961
  void OnTogglePunctuation();          // 896
  void OnFaster();                     // 920
  void OnSlower();                     // 921
  void OnVolumeControl();              // 986
  void OnMagnifier();                  // 985
  void OnZoom(UINT id);                // 972-975, 980
  // Mode 8 (862) after its status text.
  void OnTableReadingMode();
  // 1098 and, when the component gives it, the table's size and the current cell.
  CString TableModeText();
  // The check mark of the reading-mode menu on `command` alone.
  void MarkReadingMode(UINT command);
  // The current voice language commands 904-911, and the check mark of the voice menu on `command` alone.
  void OnVoiceLanguage(UINT id);
  void MarkVoiceLanguage(UINT command);
  // What OK of the settings, options and reading-options dialogs changes (given the values before them).
  void ApplyDefaultModeChange(int previousDefaultMode);
  void ApplySettingsDialog(int previousDefaultMode, int previousEventAnnouncement);
  void ApplyOptionsDialog();
  // Faster (920) or slower (921).
  void ChangeRate(UINT id, bool faster);
  // Starts a desktop program by its command line; false, after a message box with `failure`, when it cannot.
  bool StartDesktopTool(const char* commandLine, UINT failure);
  // Whether nothing is being read: the component has no reading or other request under way and the speech is
  // silent (after the reading's end, or a key that stopped it).
  bool IsReadingIdle();

  // ======================================================================================================
  // MainFrameHandlers.cpp: frame message handlers, embedded objects, menus, help, dial-up, mail, page events.
  // ======================================================================================================

  LRESULT OnStopSpeaking(WPARAM wParam, LPARAM lParam);           // "ZEL_STOP_SPEAKING"
  LRESULT OnSpeechMarker(WPARAM wParam, LPARAM lParam);           // "SPCH_MARKER"
  LRESULT OnEmbeddedObjectActivated(WPARAM wParam, LPARAM lParam);  // "nWmEmbeddedObjectActivated"
  LRESULT OnDialEvent(WPARAM wParam, LPARAM lParam);              // "RasDialEvent"
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnInitMenu(CMenu* menu);
  void OnExitMenuLoop(BOOL trackPopup);
  LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
  BOOL OnHelpInfo(HELPINFO* info);
  void OnSysColorChange();
  void EnterEmbeddedObjectMode(HWND object);
  bool IsObjectMode() override { return objectMode_; }
  HWND LeaveObjectMode() override;
  void EnterObjectMode(HWND object) override;
  // 1 "access.cpl", 2 "desk.cpl", 3 "main.cpl": 0 started, -1 failed, -2 another number.
  int RunControlPanelApplet(int applet);
  void OnSaveAs();                     // 934
  void OnContextMenu();                // 1048
  void OnViewSource();                 // 952
  void OnDialUp();                     // 949
  void OnUpdateDialUp(CCmdUI* ui);     // 949's menu text
  void OnMailPage(UINT id);            // 977, 979, 982
  void OnStartMail();                  // 984
  void OnPageEvent(UINT id);           // the seven page-event commands
  // The process that sent the message being handled (this process for its own messages, 0 when unknown),
  // and whether that is this process.
  static DWORD CurrentMessageSender();
  static bool IsFromThisProcess();
  // The kind of context menu for the element at the reading position: 0 page, 1 image, 2 control, 5 link.
  int ContextMenuKind();
  // The control's page window ("Internet Explorer_Server") under the graphics view, or null.
  HWND PageWindow();
  // Fires a script event of `mask` at the reading cursor's node (nothing for a mask below 1).
  void FirePageEvent(LONG mask);
  // The stamp of the settings that the views' colours were last taken with (-1 before the first activation).
  long long settingsStampSeen_ = -1;

  // ======================================================================================================
  // MainFrameFavorites.cpp: the Favorites menu.
  // ======================================================================================================

  void RebuildFavoritesMenu() override;
  // Builds the items of `folder` into `menu` from favourite index `firstIndex`; the next free index.
  int BuildFavoritesMenu(const CString& folder, int firstIndex, CMenu* menu);
  void OnFavorite(UINT id);            // 3584-32767
  void OnAddFavorite();                // 935: the add-favourite dialog, then the shortcut it names
  void OnOrganizeFavorites();          // 936
  // One level of the menu: `depth` counts the folders above it, `firstFolderPlace` is where its pop-ups start
  // (after the fixed items of the Favorites menu, at the top of a pop-up).
  int BuildFavoritesLevel(const CString& folder, int firstIndex, CMenu* menu, int depth, int firstFolderPlace);
  // The last-write time of the favourites folder that the menu was last built from (0: none yet).
  ULONGLONG favoritesFolderTime_ = 0;

  // ======================================================================================================
  // MainFrameGeometry.cpp: window geometry and pane sizes.
  // ======================================================================================================

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int cmdShow = -1) override;
  void OnSize(UINT type, int cx, int cy);
  void OnSizing(UINT edge, LPRECT rect);
  void OnMove(int x, int y);
  void TakeStoredSizes(const CRect& client);
  void ResizePanes(int cx, int cy) override;
  // ResizePanes' work: 1 when it acted, 0 when the graphics pane is hidden.
  int ResizePanesTo(int cx, int cy);
  // Height of the bars that the layout leaves out of the panes (100 when there is no rebar yet).
  int GetBarsHeight();
  // A size scaled by the change of the client height (less the bars) or width since the stored sizes; a
  // stored size that leaves nothing to divide by keeps the value.
  int ScaleByHeight(int value, int bars) const;
  int ScaleByWidth(int value) const;
  // A splitter row or column with its minimum (-1: the layout's 10 pixels); a negative size counts as 0.
  static void SetPaneRow(CSplitterWnd* splitter, int row, int size, int min = -1);
  static void SetPaneColumn(CSplitterWnd* splitter, int col, int size, int min = -1);

  // ======================================================================================================
  // MainFramePanes.cpp: pane toggles, pane ring and the announcement of the active pane.
  // ======================================================================================================

  void SwitchPane();
  void SwitchPanePrevious();
  void AnnounceActivePane() override;
  bool paneNamedAfterActivation_ = false;  // set while an activation's base handling moves the focus
  void OnToggleTextView();             // 852
  void OnToggleGraphicsPane();         // 970
  void OnToggleHistoryPane();          // 853
  void OnToggleStatusPane();           // 897
  void OnNextPane();                   // 885
  void OnPreviousPane();               // 898
  // Tab and Shift+Tab in the address box move on through the pane ring as F6 and Shift+F6 do, so that the
  // focus lands on a pane that names itself instead of on whatever control follows the box on the window.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The toggles' steps: the client height, a View menu check, the history column, the end of a toggle, the
  // balancing rule, and the views made active one after the other.
  bool CanTogglePanes();
  int PaneClientHeight();
  void CheckViewItem(UINT id, bool checked);
  void SetHistoryColumnForToggle();
  void FinishToggle();
  void BalancePanes(int usable);
  void ActivatePanes(CView* first, CView* second);
  void ActivateOtherPanes();
  // The ring: the current place (0 none, 1 address band, 2 history, 3 status, 4 graphics, 5 text) and the
  // target chosen from it.
  int CurrentPanePlace();
  int ChoosePanePlace(int from, bool backward);
  // The window below the graphics view that takes the keyboard focus when the page pane is announced.
  HWND PageFocusWindow();

  // ======================================================================================================
  // MainFrameTools.cpp: view, layout and tool commands, bar notifications, collections.
  // ======================================================================================================

  void OnDropDownButton();             // 108, 846, 847 (a click does nothing)
  void OnStop();                       // 835
  void OnRefresh();                    // 836
  void OnTextSize(UINT id);            // 837-841
  void OnMenuBar();                    // 845, 991, 993
  void OnLinkList();                   // 854
  void OnFrameList();                  // 867
  void OnInternetOptions();            // 873
  void OnHelpPage(UINT id);            // 874, 878, 879, 881, 890, 895, 995, 57666
  void OnPageSource();                 // 880
  void OnPageSummary();                // 883
  void OnWhereAmI();                   // 884
  void OnDisplayDialog();              // 891
  void OnElementInfo();                // 894
  void OnAnnouncePaneAndMode();        // 901
  void OnAddressBand();                // 988
  void OnStatusBar();                  // 990
  void OnCustomizeToolbar();           // 996
  void OnAccessKeyList();              // 997
  void OnAccessKey(UINT id);           // 998-1033
  void OnControlPanel(UINT id);        // 1034-1036
  void OnSystemColors();               // 1038
  void OnBrowserColors();              // 1040
  void OnAnimationDialog();            // 1737
  void OnImportSettings();             // 1738
  void OnExportSettings();             // 1739
  void OnToolbar();                    // 59392
  void OnAddressBeginEdit(NMHDR* header, LRESULT* result);   // CBEN_BEGINEDIT
  void OnAddressEndEdit(NMHDR* header, LRESULT* result);     // CBEN_ENDEDIT
  void OnAddressEditChange();                                 // CBN_EDITCHANGE
  void OnAddressSelChange();                                  // CBN_SELCHANGE
  void OnToolbarDropDown(NMHDR* header, LRESULT* result);    // TBN_DROPDOWN
  LRESULT OnLinksReady(WPARAM wParam, LPARAM lParam);         // 0x70A
  LRESULT OnCollectionReady(WPARAM wParam, LPARAM lParam);    // 0x70D
  LRESULT OnAccessKeysReady(WPARAM wParam, LPARAM lParam);    // 0x70E
  // The element list over the reading controller's collected batches: mode 0 links, 1 access keys.
  void ShowElementList(int mode);

  // ======================================================================================================
  // Members (MainFrame.cpp creates and destroys them; the files above read and write them).
  // ======================================================================================================

  // Favourite addresses, by command id - 3584 (indices 0-2 hold none).
  CStringArray favoriteAddresses_;
  // Texts collected by message 0x70D.
  CStringArray collectedTexts_;

  // Layout state (MainFrameGeometry.cpp, MainFramePanes.cpp).
  ReaderPaneSizing sizing_;           // recording states, per-pane flags, sizing flags, last size type, layout pending
  int storedHeight_ = 0;             // INT 92 / INT 93: client size at the last layout pass
  int storedWidth_ = 0;
  int currentHeight_ = 0;            // client size of the pass under way
  int currentWidth_ = 0;
  int balanceUsable_ = 0;            // balancing rule: usable height, graphics, text and status heights
  int balanceGraphics_ = 0;
  int balanceText_ = 0;
  int balanceStatus_ = 0;
  int usableHeight_ = 0;             // history and text-and-graphics area
  int maximiseState_ = 3;            // 3 created, 1 maximise pending, 2 maximised at activation, 4 sized
  int rememberedSizeType_ = 0;       // 2 after a maximised pass
  bool paneForcedOn_ = false;
  bool maximiseAtActivation_ = false;
  bool paneSwitchReverse_ = false;   // set by 898 for one switch
  bool statusRedivided_ = false;     // the status toggle's re-division changed the heights

  HWND objectWnd_ = nullptr;         // window of the embedded object that has taken over
  bool quietModeChange_ = false;     // the next change to reading mode 0 or 1 is not announced
  bool panesCreated_ = false;
  bool objectMode_ = false;

  // Bars.
  CStatusBar wndStatusBar_;
  CMainSplitter* statusSplitter_ = nullptr;          // the splitters delete themselves with their windows
  CMainSplitter* historySplitter_ = nullptr;
  CMainSplitter* textGraphicsSplitter_ = nullptr;
  CToolBar wndToolBar_;
  CToolTipCtrl wndToolTips_;
  CReBar wndReBar_;
  CComboBoxEx wndAddress_;
  CAnimateCtrl wndAnimate_;
  CMenu menu_;                        // menu 136; attached only while BOOL 83 is on
  CImageList toolbarImages_;          // the toolbar's normal and hot images
  CImageList toolbarHotImages_;

  bool addressEditing_ = false;
  bool markSet_ = false;
  IDaxBrowser* browser_ = nullptr;   // one reference
  CTextView* textView_ = nullptr;    // not owned
  CPageReader* pageReader_ = nullptr;
  CLineCursor* lineCursor_ = nullptr;
  CAnnouncer* announcer_ = nullptr;
  CSettings* pSettings_ = nullptr;
  CSpeechManager* speechManager_ = nullptr;
  char favoritesFolder_[260] = {};
  bool helpRequest_ = false;
  CDialUpHelper* dialUpHelper_ = nullptr;
  CDefaultBrowserOffer* defaultBrowserOffer_ = nullptr;
  bool offerBegun_ = false;
  int frameNumber_ = 0;
  int toolbarSetUps_ = 0;
  int readingModeIndex_ = -1;

 protected:
  // The frame's timers: the desktop program's polls for its window, the watch over the first reading, the
  // default-browser dialog's opening and a close put off while a dialog of the window was open.
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

  int varnookPolls_ = 0;
  int closesPutOff_ = 0;
  int errorSounds_ = 0;
  int pagesShown_ = 0;
  int pictures_ = 0;
  CString lastPictured_;  // the address of the page the last picture shows
  CString lastHandOff_;
};

#ifdef __clang__
#pragma clang diagnostic pop
#endif
ZELORA_API_END
