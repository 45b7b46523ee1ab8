// The engine of one browser control: its frames, navigations and rounds, history, loading, the events of
// DWebBrowserEvents2, and what the pages ask of it. Everything runs on the thread that made the control;
// loads run on the loader's workers and come back through the inbox (a message to the page window, or Pump).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Frame.h"
#include "History.h"
#include "Loader.h"
#include "RenderedText.h"
#include "ScriptHost.h"
#include "html/browser.h"

namespace zelora::com {
class ConnectionPoint;
}

namespace zelora::html {

class BrowserCore : public std::enable_shared_from_this<BrowserCore> {
 public:
  struct NavigateArgs {
    std::u16string url;
    LONG flags = 0;
    std::u16string target;
    bool post = false;
    std::string body;
    std::vector<std::string> headers;
    std::string referrer;
    bool fromPage = false;  // the page's script asked for it (not the user, a link they activated or the host)
    bool forUser = false;   // ... in a handler of what the user did (ScriptHost::UserAction)
  };

  explicit BrowserCore(const BrowserOptions& options);
  ~BrowserCore();
  BrowserCore(const BrowserCore&) = delete;
  BrowserCore& operator=(const BrowserCore&) = delete;

  // Called by the control once it exists: its IWebBrowser2 and connection point (not referenced; valid until
  // Shutdown), and the page window's parent.
  HRESULT Start(IWebBrowser2* control, com::ConnectionPoint* events, HWND parent);
  // The control goes: every load stops, the page window goes, no more events are raised.
  void Shutdown();
  bool IsShutDown() const { return shutdown_; }

  const std::shared_ptr<Frame>& Top() const { return top_; }
  IWebBrowser2* Control() const { return control_; }
  IWebBrowser2* BrowserOf(const Frame& frame) const;
  HWND PageWindow() const { return window_; }
  const BrowserOptions& Options() const { return options_; }
  // The pane of a shown document by its object id (WM_GETOBJECT of the page window); false when none has it.
  bool PaneObject(LONG id, IAccessible** out) const;

  // ---- What the control's members do ----
  HRESULT Navigate(std::shared_ptr<Frame> frame, NavigateArgs args);
  HRESULT GoHistory(int delta);
  HRESULT GoHome();
  HRESULT Refresh(const std::shared_ptr<Frame>& frame);
  HRESULT Stop();
  bool Busy() const { return !rounds_.empty(); }
  READYSTATE ReadyState(const Frame& frame) const;
  LONG Zoom() const { return zoom_; }
  void SetZoom(LONG zoom) { zoom_ = zoom; }
  bool silent = false;
  bool registerAsBrowser = false;
  RECT rect{0, 0, 0, 0};  // the page window's rectangle as the control's members give it
  BrowserUi ui;
  void MoveWindowTo(const RECT& r);

  // ---- What pages ask ----
  // A navigation a page starts (a link, a form, location.href): refused for a local file from a page that
  // is not itself local, and for a local file outside a local page's folder into one of its frames; ignored
  // while the page is being left (its onunload), and when its script asks while a load the user asked for
  // is under way there.
  // A page whose script sends its user on by itself (not in a handler of what they did) leaves no entry of its
  // own in the history: Back from where it sent them goes to the page before it.
  HRESULT NavigateFromPage(const std::shared_ptr<Frame>& frame, NavigateArgs args);
  // history.back, forward and go of a page's script: ignored as NavigateFromPage ignores a navigation.
  HRESULT HistoryFromPage(int delta);
  // The frame a link's target names from `from`; null for a new window.
  std::shared_ptr<Frame> FindTarget(const std::shared_ptr<Frame>& from, const std::u16string& name);
  void RecordScript(ScriptRecord record);
  // The page of the frame may have gained, lost or retargeted a frame element (its script changed it): the
  // frames are brought in line with the elements from the inbox, out of the script's call.
  void FramesChanged(const std::shared_ptr<Frame>& frame);
  // The script host of the top-level page (made on first use; null when no heap could be made).
  ScriptHost* Script();
  const std::deque<ScriptRecord>& Scripts() const { return scripts_; }
  HRESULT RequestClose(VARIANT_BOOL* cancelled);
  HRESULT RequestRect(LONG left, LONG top, LONG width, LONG height);
  // A page script's moveTo, moveBy, resizeTo or resizeBy: the new rectangle as RequestRect reports it.
  void PlaceWindow(Document* document, bool move, bool by, LONG x, LONG y);
  // The source of a frame's page: written to a file (the host's choice when path is empty and it may ask),
  // or shown as the control's page from "source.txt" in the data folder.
  HRESULT SaveSource(const Frame& frame, std::u16string path, bool mayAsk, bool* done);
  HRESULT ViewSource(const Frame& frame);
  // The file the source view writes a page's source to (in the data folder).
  static std::string SourceCopyPath();

  // ---- Input of the page window ----
  void OnResize(int width, int height);
  // Once a second while a page loads: StatusTextChange with the address that loads, as a control whose page
  // comes in part by part tells what it receives, so that a host hears that the load goes on however slowly the
  // page comes; the ticks end with the load.
  void OnLoadingTick();
  static constexpr UINT kLoadingTickMs = 1000;
  // A command of the control's context menus (the SHDOCLC bundle's menu 24641), chosen for the innermost
  // active element; unknown ids do nothing.
  void RunMenuCommand(UINT id);
  void OnKey(const MSG& input);
  void OnMouse(const MSG& input);

  // ---- The inbox ----
  void Post(std::function<void()> task);  // any thread
  int HandleInbox();
  // Asks for the inbox to be handled when it holds anything (after it waited for a dialog of the page).
  void WakeInbox();
  int Pump(DWORD waitMs);

 private:
  void Fire(DISPID id, std::initializer_list<com::ComVariant> args);
  bool FireBeforeNavigate2(const Frame& frame, const std::u16string& url, LONG flags, const std::u16string& target,
                           const LoadRequest& request);
  void FireFrameEvent(DISPID id, const Frame& frame, const std::u16string& url);

  std::shared_ptr<Frame> FindByName(const std::shared_ptr<Frame>& frame, const std::u16string& name);
  HRESULT OpenNewWindow(const std::u16string& url, const NavigateArgs& args);
  void NavigateInPage(const std::shared_ptr<Frame>& frame, const std::u16string& url, LONG flags);
  // Starts a round at the frame; byUser: the user asked for it (not the page's script), so that no page's
  // navigation may replace it.
  void Begin(const std::shared_ptr<Frame>& frame, LoadRequest request, Navigation::Kind kind, LONG flags,
             const std::u16string& target, int historyIndex, std::shared_ptr<const LoadResult> answer, bool byUser);
  // Whether a load the user asked for is under way in the frame or in a frame inside it.
  bool UserLoadWithin(const std::shared_ptr<Frame>& frame) const;
  void StartLoad(const std::shared_ptr<Navigation>& nav);
  void OnPage(uint64_t navId, LoadResult result);
  // A page slow to come, as far as it came: shown, its load going on.
  void OnEarlyPage(uint64_t navId, LoadResult soFar);
  // The whole of a page shown before it had come whole, for the frame that shows it.
  void AddRest(const std::shared_ptr<Frame>& frame, uint64_t navId, LoadResult whole);
  // The load of the rest of the frame's page, if any, stops.
  void EndRest(Frame& frame);
  void OnSheet(uint64_t navId, const std::u16string& url, LoadResult result);
  void BuildDocument(const std::shared_ptr<Navigation>& nav);
  // Content the control does not show in place goes to the desktop's program (see BrowserUi).
  static bool ShownInPlace(const LoadResult& page);
  void HandOut(const std::shared_ptr<Navigation>& nav, const LoadResult& page);
  void Show(const std::shared_ptr<Navigation>& nav, com::ComPtr<IHTMLDocument2> doc);
  // The source of a page being shown, packed aside (see PackedBytes).
  std::shared_ptr<const PackedBytes> KeepSource(std::shared_ptr<const LoadResult> page);
  void LoadFrames(const std::shared_ptr<Frame>& frame, const std::shared_ptr<Round>& round);
  // A frame for a FRAME or IFRAME element of the frame's document, showing a blank page (null when none
  // could be made); not yet among the frame's children.
  std::shared_ptr<Frame> MakeChildFrame(const std::shared_ptr<Frame>& frame, const com::ComPtr<IHTMLElement>& element);
  // Makes a frame for each frame element script put into the frame's document, drops those of elements it
  // took out, and navigates those whose src it changed.
  void SyncFrames(const std::shared_ptr<Frame>& frame);
  // Loads a frame's src in a round of its own, by the rules of the frames loaded as their page was shown.
  void LoadFrameAlone(const std::shared_ptr<Frame>& child);
  void UpdateHistory(const Navigation& nav, const Frame& frame);
  // A frame of the page has shown the page of its navigation: a new page there is an entry of its own, as the
  // top page's are (before: where the page's frames were as it began to show); a page of the history makes its
  // entry current.
  void UpdateFrameHistory(const Navigation& nav, const Frame& frame, std::vector<FrameAddress> before);
  // Where each frame of the page is now, outer ones first.
  std::vector<FrameAddress> FrameAddresses() const;
  // Goes to an entry of the page shown: each frame that shows another page than at the entry goes back (or on)
  // to its own; false when none does.
  bool GoWithinPage(int index);

  std::shared_ptr<Navigation> Lookup(uint64_t navId) const;
  void CancelNavigation(const std::shared_ptr<Navigation>& nav);
  void EndNavigation(const std::shared_ptr<Navigation>& nav);
  void Supersede(const std::shared_ptr<Frame>& frame);
  std::vector<std::shared_ptr<Round>> AbortRounds(const std::shared_ptr<Frame>& within);
  // Raises the document's completion of the frames a stopped round had already shown.
  void CompleteAsShown(const Round& round);
  void MaybeFinish(const std::shared_ptr<Round>& round);
  void Finish(const std::shared_ptr<Round>& round);
  void DropChildren(Frame& frame);
  // The frame goes with the frames in it: their loads stop and their pages no longer show.
  void DropFrame(Frame& frame);
  void RaiseUnload(const std::shared_ptr<Frame>& frame);
  // Gives the frame's shown document its pane and tells the accessibility hooks it exists.
  void MakePane(const std::shared_ptr<Frame>& frame);
  // Tells the accessibility hooks that the panes of the frame and of the frames in it go (inner ones first).
  void RaisePanesDestroyed(const Frame& frame);
  bool SetUpDocument(const std::shared_ptr<Frame>& frame, com::ComPtr<IHTMLDocument2> doc, const std::u16string& url);
  com::ComPtr<IHTMLElement> InputTarget();
  void DragSelect(IHTMLDocument2* document, LONG x, LONG y, bool start);
  // Runs the page's SCRIPT elements in document order (before its onload).
  void RunPageScripts(Frame& frame);

  BrowserOptions options_;
  InternetOptions internet_;  // the control's settings, read as the top-level page began to load
  IWebBrowser2* control_ = nullptr;
  com::ConnectionPoint* events_ = nullptr;
  HWND window_ = nullptr;
  RECT scriptRect_{};  // the window's rectangle as the page's script last placed it
  bool scriptRectKnown_ = false;
  bool dragging_ = false;  // the left button is down in the page
  TextPoint dragAnchor_;
  std::shared_ptr<Frame> top_;
  History history_;
  uint64_t visit_ = 0;  // the showing of the top page (see History::Entry::visit)
  std::vector<std::shared_ptr<Round>> rounds_;
  std::unordered_map<uint64_t, std::weak_ptr<Navigation>> navigations_;
  std::unordered_map<uint64_t, std::weak_ptr<Frame>> rests_;  // frames by the navigation whose rest they wait for
  uint64_t nextId_ = 0;
  LONG nextPaneId_ = 0;
  LONG zoom_ = 2;
  std::deque<ScriptRecord> scripts_;
  std::shared_ptr<ScriptHost> script_;
  bool shutdown_ = false;
  std::u16string loadingUrl_;  // the address of the latest load begun, which the loading ticks tell
  int unloading_ = 0;  // onunload handlers are running (what they ask to navigate is ignored)

  std::mutex inboxMutex_;
  std::condition_variable inboxReady_;
  std::deque<std::function<void()>> inbox_;
  HWND inboxWindow_ = nullptr;  // window_ for the loader's threads (under inboxMutex_)

  std::shared_ptr<PageBudget> pageBudget_;     // bytes loaded for the page shown (or being loaded) at the top
  std::shared_ptr<PageBudget> pageDomBudget_;  // and the memory of its parsed documents
  std::vector<std::future<void>> packing_;     // sources being packed (each waited for when it goes)
  std::unique_ptr<Loader> loader_;  // last: its workers stop before the inbox goes
};

// How deep frames may nest.
inline constexpr int kMaxFrameDepth = 8;
// The longest address loaded, in characters: far beyond what servers take, and small beside the page's memory
// when the control and its host keep copies of it.
inline constexpr size_t kMaxAddressLength = 65536;

// Event arguments passed by reference: a VARIANT, and a VARIANT_BOOL.
VARIANT ByRef(VARIANT* v);
VARIANT ByRefBool(VARIANT_BOOL* b);

// The referrer a page at `from` gives a load of `to` (none from a page of another kind than http and https,
// nor from https to http).
std::string Referrer(const std::u16string& from, const std::u16string& to);

// The frames at and under `frame`, children before their parent.
void PostOrder(const std::shared_ptr<Frame>& frame, std::vector<std::shared_ptr<Frame>>* out);

// The address of a document made from an inline frame's srcdoc.
inline constexpr std::u16string_view kSrcdocAddress = u"about:srcdoc";
// The markup of an inline frame's srcdoc attribute, when it has one (it wins over the frame's src).
std::optional<std::u16string> SrcdocOf(IHTMLElement* element);
// The address whose rights a frame's page has: its own, or for a srcdoc's that of the page around it.
std::u16string RightsAddressOf(const Frame& frame);

// The place of a frame among the frames of its page (see FrameAddress); empty for the top frame.
std::vector<size_t> FramePath(const Frame& frame);

}  // namespace zelora::html
