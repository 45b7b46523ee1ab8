// The browser control: IWebBrowser2 over the page DOM, with its DWebBrowserEvents2, loading, frames, history
// and the page's events (html/events.h).
//
// What it does:
// - A control is made by CreateWebBrowser on the thread that owns it; every call and every event happens on
//   that thread. It loads "about:blank", file: addresses and plain paths (through the window layer's file
//   functions, so relative paths are taken against the program folder), and http: and https: addresses
//   through libcurl on worker threads (redirects up to a limit, cookies kept in memory for the life of the
//   process, or until ClearCookies, and shared by its controls, a timeout, a size limit, a user-agent string;
//   see BrowserOptions).
//   "javascript:" addresses run as script of the frame's page. Other schemes fail.
//   A proxy of the control's settings (InternetOptions below) carries http and https; without one the
//   environment's proxy settings (http_proxy, https_proxy, no_proxy) apply as for any libcurl program.
//   A page from the network never opens a local file: its links, forms and location to file: addresses do
//   nothing, and its frames and style sheets with such addresses stay empty. A local page shows in its
//   frames only the files of its own folder and below.
// - Origins: an http or https page's origin is its scheme, host and port; each local file is an origin of its
//   own. A javascript: address that a page starts (a link, a form, location, the Navigate2 of a frame's
//   browser object) runs only in a frame whose page has the origin of the page that started it; otherwise
//   Navigate2 answers E_ACCESSDENIED and nothing runs. Script of one page gets null for the windows, documents
//   and nodes of a page of another origin, and window.onerror hears of an error in a script file of another
//   origin only "Script error." (no address, line 0).
// - Results of loads come back to the owning thread as a message posted to the control's page window, so a
//   message loop (GetMessage/DispatchMessage, or the Qt pump of zelwinqt) delivers them; a thread without one
//   calls PumpBrowser or WaitForBrowser.
// - The page window is a window of the window layer with the class name "Internet Explorer_Server": a child
//   of the parent given to CreateWebBrowser, or a hidden top-level window when none is given. One page
//   window serves a page and its frames. Resizing it raises the top window's onresize; key messages sent to
//   it become key events of the page's active element. WM_COMMAND carries out the items of the context menus
//   of the SHDOCLC bundle's menu 24641 for the innermost active element (through the frames): 2001-2003
//   back, forward, refresh; 2004 execCommand "SelectAll"; 2005 view source (as the document's command
//   target); 2011 an IMG's alternative text to the clipboard; 2021-2023 execCommand "Cut", "Copy", "Paste";
//   2051 a click; 2052 the link opened as one with the target "_blank" is (NewWindow2); 2053 the link's
//   address to the clipboard. Other elements than the item's kind, and other ids, do nothing.
// - Frames: the FRAME and IFRAME elements of a page load their documents (at most 8 levels deep and 128 frames
//   per page; a frame that would show one of the pages around it stays blank). Each frame has a browser object
//   of its own (IWebBrowser2, answered by the frame element too) whose Document is the frame's document and
//   whose Navigate2 navigates that frame. Events of frames are raised on the top control's connection point
//   with the frame's browser object as pDisp. Linked style sheets load before the page is shown.
// - A failed load (no such file, no connection, an HTTP error, a timeout, too many redirects, a body over the
//   size limit, an unknown scheme) raises NavigateError with the platform's status (the HTTP status, or an
//   INET_E_ value); unless a sink cancels it, the frame then shows an error page (the server's own page for an
//   HTTP error that sends one) under the failed address.
//
// DWebBrowserEvents2 of a navigation, in order (the platform's):
//   BeforeNavigate2 (a sink may cancel; then nothing else happens), DownloadBegin, [NavigateError],
//   NavigateComplete2, TitleChange (top frame only), StatusTextChange (the address), ProgressChange; then for
//   each frame of the page, in document order, BeforeNavigate2 and, when it has loaded, NavigateComplete2,
//   StatusTextChange and ProgressChange; then StatusTextChange ("Done"), ProgressChange (-1, total),
//   DownloadComplete, and DocumentComplete for each frame's document (a frame after the frames inside it,
//   in document order) and last for the document where the navigation began; each DocumentComplete follows
//   that document's window onload. Before a document is replaced its window (and its frames' windows) get
//   onunload; what that onunload asks to navigate to is ignored, and the page's script never replaces a load
//   the user asked for (through the control's members, or a link or form they activated). A navigation
//   within the page (an address that differs only in its fragment) loads nothing: BeforeNavigate2,
//   NavigateComplete2, DocumentComplete. A navigation that opens a new window ("_blank", an
//   unknown frame name, navOpenInNewWindow) raises NewWindow2: a sink may cancel it or hand back a browser
//   control to navigate instead; when it does neither, nothing is opened (this layer has no window of its own
//   to open).
//
// Decisions for Linux:
// - Refresh reloads the page with DownloadBegin ... DocumentComplete (no BeforeNavigate2 and no
//   NavigateComplete2, as on the platform). The platform's control raised no DocumentComplete on refresh and
//   its users learnt of the new page from accessibility events of the page window instead, which this layer
//   does not raise.
// - History is kept for the top frame: navigations of frames are not entries. navNoHistory replaces the
//   current entry. Going back or forward to a page that was the answer to a POST shows the answer kept with
//   the entry (also Refresh of such a page): form data is never sent again without the user submitting it.
// - Post data for Navigate2 and BeforeNavigate2 is a VT_BSTR holding the bytes (SysAllocStringByteLen); the
//   layer has no SAFEARRAY.
// - GoHome navigates to the home page of the control's settings (InternetOptions below), else "about:blank".
// - ExecWB: OLECMDID_ZOOM takes and gives the zoom level 0 to 4 (2 at first); it changes nothing else here
//   (there is no rendering). Other commands answer OLECMDERR_E_NOTSUPPORTED.
// - The control has no IDispatch type information (its members are called through the interface).
// - Page script (JavaScript, ECMAScript 5.1) runs on one engine heap per top-level page with a global per
//   document: the page's SCRIPT elements in document order before its onload (src files load as linked style
//   sheets do), handlers, timers (setInterval/setTimeout with text or a function, at least 10 ms apart, at most
//   256 at once, carried by the page window's timers), execScript and javascript: addresses. See
//   BrowserOptions for its limits.
// - alert, confirm and prompt are asked of the control's window (BrowserUi::pageDialog), which shows a modal
//   dialog and answers; alert's text is recorded too (ScriptRecord). Without a window that answers, alert is
//   only recorded, confirm answers false and prompt null. A page has at most one dialog open (while it is,
//   its timers and the control's loads wait, and the time does not count against its script's limits); a
//   dialog asked for while one is open, or while the page is being left, is not shown; and a page that has
//   had kPageDialogsInARun dialogs in a row, each asked for within kPageDialogRunGapMs of the one before it
//   closing, and asks for one more as quickly, is shown no dialog again (a page that opens them in a loop
//   cannot keep its user from leaving it or from the browser's keys). A dialog not shown answers as without
//   a window. Texts longer than kPageDialogTextMax are cut there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "html/document.h"
#include "html/events.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

ZELORA_DEFINE_GUID(IID_IWebBrowser2, "167ABEBF-4082-4750-A2DD-978CD7547E60");
ZELORA_DEFINE_GUID(DIID_DWebBrowserEvents2, "BF7FAF7F-A6A6-4716-9BBE-9F3053A1EA0C");

typedef enum tagREADYSTATE {
  READYSTATE_UNINITIALIZED = 0,
  READYSTATE_LOADING = 1,
  READYSTATE_LOADED = 2,
  READYSTATE_INTERACTIVE = 3,
  READYSTATE_COMPLETE = 4
} READYSTATE;

typedef enum OLECMDID {
  OLECMDID_OPEN = 1,
  OLECMDID_NEW = 2,
  OLECMDID_SAVE = 3,
  OLECMDID_SAVEAS = 4,
  OLECMDID_PRINT = 6,
  OLECMDID_PRINTPREVIEW = 7,
  OLECMDID_PAGESETUP = 8,
  OLECMDID_ZOOM = 19,
  OLECMDID_GETZOOMRANGE = 20
} OLECMDID;

typedef enum OLECMDEXECOPT {
  OLECMDEXECOPT_DODEFAULT = 0,
  OLECMDEXECOPT_PROMPTUSER = 1,
  OLECMDEXECOPT_DONTPROMPTUSER = 2,
  OLECMDEXECOPT_SHOWHELP = 3
} OLECMDEXECOPT;

typedef enum OLECMDF {
  OLECMDF_SUPPORTED = 0x1,
  OLECMDF_ENABLED = 0x2,
  OLECMDF_LATCHED = 0x4,
  OLECMDF_NINCHED = 0x8
} OLECMDF;

#define OLECMDERR_E_NOTSUPPORTED ZELORA_HR(0x80040100L)
#define OLECMDERR_E_DISABLED ZELORA_HR(0x80040101L)

// Navigate2 flags.
enum BrowserNavConstants {
  navOpenInNewWindow = 0x1,
  navNoHistory = 0x2,
  navNoReadFromCache = 0x4,
  navNoWriteToCache = 0x8
};

// Refresh2 levels.
enum RefreshConstants { REFRESH_NORMAL = 0, REFRESH_IFEXPIRED = 1, REFRESH_COMPLETELY = 3 };

// Status codes of NavigateError besides HTTP statuses.
#define INET_E_INVALID_URL ZELORA_HR(0x800C0002L)
#define INET_E_CANNOT_CONNECT ZELORA_HR(0x800C0004L)
#define INET_E_RESOURCE_NOT_FOUND ZELORA_HR(0x800C0005L)
#define INET_E_OBJECT_NOT_FOUND ZELORA_HR(0x800C0006L)
#define INET_E_DATA_NOT_AVAILABLE ZELORA_HR(0x800C0007L)
#define INET_E_DOWNLOAD_FAILURE ZELORA_HR(0x800C0008L)
#define INET_E_CONNECTION_TIMEOUT ZELORA_HR(0x800C000BL)
#define INET_E_UNKNOWN_PROTOCOL ZELORA_HR(0x800C000DL)
#define INET_E_SECURITY_PROBLEM ZELORA_HR(0x800C000EL)
#define INET_E_REDIRECT_FAILED ZELORA_HR(0x800C0014L)

// DWebBrowserEvents2 (the platform's DISPIDs). Arguments as the platform gives them: VARIANT* arguments are
// VT_BYREF|VT_VARIANT, out arguments VT_BYREF of their type; pDisp is the IWebBrowser2 of the frame concerned.
#define DISPID_STATUSTEXTCHANGE 102     // (BSTR Text)
#define DISPID_DOWNLOADCOMPLETE 104     // ()
#define DISPID_COMMANDSTATECHANGE 105   // (long Command, VARIANT_BOOL Enable)
#define DISPID_DOWNLOADBEGIN 106        // ()
#define DISPID_PROGRESSCHANGE 108       // (long Progress, long ProgressMax)
#define DISPID_TITLECHANGE 113          // (BSTR Text)
#define DISPID_BEFORENAVIGATE2 250      // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, VARIANT_BOOL* Cancel)
#define DISPID_NEWWINDOW2 251           // (IDispatch** ppDisp, VARIANT_BOOL* Cancel)
#define DISPID_NAVIGATECOMPLETE2 252    // (pDisp, URL)
#define DISPID_DOCUMENTCOMPLETE 259     // (pDisp, URL)
#define DISPID_WINDOWCLOSING 263        // (VARIANT_BOOL IsChildWindow, VARIANT_BOOL* Cancel)
#define DISPID_WINDOWSETLEFT 264        // (long Left)
#define DISPID_WINDOWSETTOP 265         // (long Top)
#define DISPID_WINDOWSETWIDTH 266       // (long Width)
#define DISPID_WINDOWSETHEIGHT 267      // (long Height)
#define DISPID_NAVIGATEERROR 271        // (pDisp, URL, TargetFrameName, StatusCode, VARIANT_BOOL* Cancel)

// The control (and each frame's browser object).
// - Document is the frame's current document (null before the first navigation completes); LocationURL its
//   address (empty before); LocationName its title, else its address.
// - Busy is true from DownloadBegin until the navigation ends; ReadyState is READYSTATE_LOADING while the
//   page loads, READYSTATE_INTERACTIVE once it is shown and its frames load, READYSTATE_COMPLETE after.
// - GoBack and GoForward answer E_FAIL when there is no such entry. Stop ends all loading, raises the
//   document's onstop and DownloadComplete when a download was under way.
// - Application is the top control's IDispatch. Left, Top, Width and Height are the page window's rectangle
//   (relative to its parent), and writing them moves the window.
// - Navigate2's URL is VT_BSTR (also by reference); Flags VT_I4; TargetFrameName VT_BSTR ("_self", "_parent",
//   "_top", "_blank" or a frame's name); PostData the bytes of a POST body (see above; a body makes the
//   request a POST); Headers extra request headers, "Name: value" lines separated by CR LF. Missing or
//   VT_EMPTY/VT_ERROR arguments mean none. Navigate takes the same with a BSTR address.
struct IWebBrowser2 : public IDispatch {
  STDMETHOD(GoBack)() PURE;
  STDMETHOD(GoForward)() PURE;
  STDMETHOD(GoHome)() PURE;
  STDMETHOD(Navigate)(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers) PURE;
  STDMETHOD(Refresh)() PURE;
  STDMETHOD(Refresh2)(VARIANT* Level) PURE;
  STDMETHOD(Stop)() PURE;
  STDMETHOD(get_Application)(IDispatch** ppDisp) PURE;
  STDMETHOD(get_Document)(IDispatch** ppDisp) PURE;
  STDMETHOD(get_TopLevelContainer)(VARIANT_BOOL* pBool) PURE;
  STDMETHOD(get_Type)(BSTR* Type) PURE;
  STDMETHOD(get_Left)(LONG* pl) PURE;
  STDMETHOD(put_Left)(LONG Left) PURE;
  STDMETHOD(get_Top)(LONG* pl) PURE;
  STDMETHOD(put_Top)(LONG Top) PURE;
  STDMETHOD(get_Width)(LONG* pl) PURE;
  STDMETHOD(put_Width)(LONG Width) PURE;
  STDMETHOD(get_Height)(LONG* pl) PURE;
  STDMETHOD(put_Height)(LONG Height) PURE;
  STDMETHOD(get_LocationName)(BSTR* LocationName) PURE;
  STDMETHOD(get_LocationURL)(BSTR* LocationURL) PURE;
  STDMETHOD(get_Busy)(VARIANT_BOOL* pBool) PURE;
  STDMETHOD(Navigate2)(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                       VARIANT* Headers) PURE;
  STDMETHOD(QueryStatusWB)(OLECMDID cmdID, OLECMDF* pcmdf) PURE;
  STDMETHOD(ExecWB)(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) PURE;
  STDMETHOD(get_ReadyState)(READYSTATE* plReadyState) PURE;
  STDMETHOD(get_Silent)(VARIANT_BOOL* pbSilent) PURE;
  STDMETHOD(put_Silent)(VARIANT_BOOL bSilent) PURE;
  STDMETHOD(get_RegisterAsBrowser)(VARIANT_BOOL* pbRegister) PURE;
  STDMETHOD(put_RegisterAsBrowser)(VARIANT_BOOL bRegister) PURE;
};
ZELORA_INTERFACE_ID(IWebBrowser2, IDispatch, IID_IWebBrowser2);

namespace zelora::html {

struct BrowserOptions {
  DWORD timeoutMs = 60000;                 // one http(s) transfer, connecting included
  size_t maxBytes = 32u * 1024 * 1024;     // a page, a frame's page or a style sheet, as received
  size_t maxPageBytes = 64u * 1024 * 1024; // a top-level page with all its frames and style sheets, as received
  size_t maxPageDomBytes = 256u * 1024 * 1024;  // the parsed documents of a top-level page and its frames
  long maxRedirects = 20;                  // redirects followed for one request
  std::string userAgent = "Mozilla/4.0 (compatible; Zelora 1.0; Linux)";
  // The page's script: the memory of the top-level page's script heap, the time of one entry into script
  // (a SCRIPT element, a handler, a timer, execScript or a javascript: address, with what they run in turn),
  // and the native stack kept free below it. A script that passes one is ended and recorded; after three
  // such ends the page's script stops. The nodes and text that script makes count against maxPageDomBytes:
  // past it the page's script ends for good. A page whose script keeps the window thread busy (more than a
  // burst of 3 s, or a tenth of the time over longer spans) loses its timers.
  size_t scriptHeapBytes = 64u * 1024 * 1024;
  DWORD scriptEntryMs = 500;
  size_t scriptStackKeptBytes = 256u * 1024;
};

// Makes a browser control owned by the calling thread (see above for parent).
HRESULT CreateWebBrowser(HWND parent, const BrowserOptions& options, IWebBrowser2** browser);
HRESULT CreateWebBrowser(HWND parent, IWebBrowser2** browser);

// The control's settings, which the platform's control kept in the user's registry and this layer keeps there
// too (HKEY_CURRENT_USER). A control reads them as each top-level page begins to load: a change applies from the
// next page on, for every control of every process of the station.
// - homePage: GoHome's page, "Start Page" of Software\Microsoft\Internet Explorer\Main.
// - proxyOn, proxyServer: http and https go through that proxy ("host:port", or an address with its scheme),
//   "ProxyEnable" (DWORD) and "ProxyServer" of Software\Microsoft\Windows\CurrentVersion\Internet Settings.
//   While it is off (or empty) the environment's proxy settings apply.
// - runScripts: whether pages run script at all (SCRIPT elements, handlers, timers, "javascript:" addresses,
//   execScript), "Run Scripts" (DWORD, 0 off) of the Main key above; on when absent.
struct InternetOptions {
  std::u16string homePage;
  bool proxyOn = false;
  std::u16string proxyServer;
  bool runScripts = true;
};
InternetOptions ReadInternetOptions();
// Writes all four; false when one could not be written.
bool WriteInternetOptions(const InternetOptions& options);
// Forgets the cookies of every control of the process (the only place they are kept).
void ClearCookies();
// Forgets what the controls of the process keep of the pages they showed, the cookies aside: the answers to forms
// kept for Back, Forward and Refresh (such a page then says that its answer has expired) and the copy of a page's
// source written for the source view.
void ClearPageCache();
// Records this layer as the installed browser control, "Version" (kBrowserControlVersion) of the key
// HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer, by which its users tell what its pages offer: its
// form controls have accessible objects with the names a browser computes, as the platform's had from version 6
// on. The browser's set-up step runs it.
bool RegisterBrowserControl();
constexpr const char16_t* kBrowserControlVersion = u"6.0";

// The control's page window (null for an object that is not one of this layer's controls).
HWND GetPageWindow(IWebBrowser2* browser);

// Handles the load results that are ready; when none is, waits up to waitMs for one. Returns how many were
// handled. For threads that do not run a message loop; call on the owning thread.
int PumpBrowser(IWebBrowser2* browser, DWORD waitMs);
// Pumps until the control is not busy or timeoutMs passed; true when it is not busy.
bool WaitForBrowser(IWebBrowser2* browser, DWORD timeoutMs);

// What the page's script left for the user or the log: alert texts, errors that no window.onerror handled
// ("message (url:line)"), scripts ended by a limit, and script the layer does not run (execScript in another
// language than JavaScript). The control keeps the latest 1000.
struct ScriptRecord {
  enum class Kind { kHandler, kExecScript, kAddress, kAlert, kError, kLimit };
  Kind kind = Kind::kHandler;
  std::u16string name;      // the handler's event name ("onclick"), or the language given to execScript
  std::u16string code;      // the script text
  std::u16string url;       // the address of the document it belongs to
  com::ComPtr<IHTMLElement> element;  // the element of a handler
};
HRESULT GetScriptRecords(IWebBrowser2* browser, std::vector<ScriptRecord>* records);

// The dialogs of the page's script (see the top of this file).
enum class PageDialog { kAlert, kConfirm, kPrompt };
inline constexpr int kPageDialogsInARun = 3;
inline constexpr DWORD kPageDialogRunGapMs = 1000;
inline constexpr size_t kPageDialogTextMax = 4096;

// What the control asks of the window that shows it (the HTML view of platform/mfc gives it). Without it
// the control asks nothing: a page is saved only under a given file name, and content it does not show is
// left where it is.
// - Content the control does not show: an answer whose type is neither text ("text/...") nor HTML
//   ("application/xhtml+xml") nor an image, or whose address's extension is registered under
//   HKEY_CLASSES_ROOT with a program id whose "BrowserFlags" has 8 (not in place). Its navigation ends with
//   DownloadComplete and no new document (the page shown stays); when confirmOpen answers true the bytes are
//   written to "downloads/<name>" in the data folder (0600; the name is the address's last path segment with
//   only letters, digits, '.', '-' and '_' kept) and opened with the desktop's program for them (xdg-open).
//   An earlier download is never replaced: a name already taken becomes "<name>-2.<extension>", "-3" ...,
//   and confirmOpen is asked with the name the file gets.
struct BrowserUi {
  // The file to save the page under ("SaveAs" with its user interface); false: cancelled.
  std::function<bool(const std::u16string& suggestedName, std::u16string* path)> chooseSaveFile;
  // Whether to open content the control does not show with the desktop's program (address, file name).
  std::function<bool(const std::u16string& url, const std::u16string& fileName)> confirmOpen;
  // The page's script asks its user (see the top of this file): the page's text and, for prompt, the answer's starting text
  // in *answer; true when the user chose OK, with the text entered in *answer.
  std::function<bool(PageDialog kind, const std::u16string& text, std::u16string* answer)> pageDialog;
};
HRESULT SetBrowserUi(IWebBrowser2* browser, BrowserUi ui);

// Requests that the page makes of its window (the script host calls these): closing raises WindowClosing
// (the host closes its window unless a sink cancels); a new rectangle raises WindowSetLeft, WindowSetTop,
// WindowSetWidth and WindowSetHeight.
HRESULT RequestWindowClose(IWebBrowser2* browser, VARIANT_BOOL* cancelled);
HRESULT RequestWindowRect(IWebBrowser2* browser, LONG left, LONG top, LONG width, LONG height);

}  // namespace zelora::html

ZELORA_API_END
