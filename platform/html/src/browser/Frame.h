// The browser control's frames, navigations and load rounds (plain records kept by BrowserCore).
//
// A frame is the top page of a control or the page of one FRAME or IFRAME element. A navigation is the
// load under way for one frame. A round is what one navigation sets going: the load of its frame and of the
// frames found in each document it shows; it ends (DownloadComplete, DocumentComplete) when the last of them
// has loaded or failed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "History.h"
#include "Loader.h"
#include "PackedBytes.h"
#include "PagePane.h"
#include "html/browser.h"
#include "html/page.h"

namespace zelora::html {

class PageSite;
struct Navigation;

struct Frame {
  std::weak_ptr<Frame> parent;             // empty for the top frame
  int depth = 0;                           // 0 for the top frame
  bool detached = false;                   // the frame's element left with its document
  com::ComPtr<IHTMLElement> element;       // the FRAME or IFRAME (null for the top frame)
  com::ComPtr<IWebBrowser2> browser;       // the frame's browser object (null for the top: the control)
  com::ComPtr<IHTMLDocument2> document;    // the document shown
  std::shared_ptr<PageSite> site;          // its page host
  com::ComPtr<PagePane> pane;              // the accessible pane of the document shown
  std::u16string url;                      // its address
  std::shared_ptr<const PackedBytes> source;  // what was received for the document shown
  std::vector<std::shared_ptr<Frame>> children;
  std::shared_ptr<Navigation> navigation;  // the load under way, if any
  uint64_t round = 0;                      // the round that loaded the document shown
  bool loaded = false;                     // the document shown has had its load event
  std::u16string src;                      // the element's src (resolved) the frame last loaded from
  bool framesToSync = false;               // its page's script changed its frame elements: they are looked at soon
  std::map<std::u16string, std::optional<StyleSheetBytes>> scripts;  // its SCRIPT src files by address
  // The document shown was shown before its page had come whole: the load that brings the rest, and the
  // navigation it was for (0 when none).
  uint64_t restLoad = 0;
  uint64_t restNav = 0;
};

struct Round {
  uint64_t id = 0;
  std::weak_ptr<Frame> root;
  int pending = 0;           // navigations of the round not yet shown or ended
  LONG total = 0;            // documents the round loads (for ProgressChange)
  LONG done = 0;
  size_t frames = 0;         // frames made for its documents (limited)
  bool downloadBegun = false;
  bool rootShown = false;
  bool ended = false;
  bool byUser = false;  // begun by the user (not by the page's script)
  std::vector<FrameAddress> restore;  // where the frames of the page it goes back to were (by their paths)
};

struct Navigation {
  enum class Kind { kNew, kHistory, kRefresh };
  uint64_t id = 0;
  Kind kind = Kind::kNew;
  std::weak_ptr<Frame> frame;
  std::shared_ptr<Round> round;
  LoadRequest request;
  LONG flags = 0;
  std::u16string targetName;
  int historyIndex = -1;
  std::shared_ptr<const LoadResult> answer;  // a kept answer to show instead of loading
  uint64_t loadId = 0;
  std::shared_ptr<const LoadResult> page;    // the page once received
  std::map<std::u16string, std::optional<StyleSheetBytes>> sheets;  // linked style sheets by address
  size_t sheetsPending = 0;
  std::vector<uint64_t> sheetLoads;
  int sheetPasses = 0;
  std::shared_ptr<PageBudget> domBudget;  // the memory of the top-level page's parsed documents
  bool overDomBudget = false;             // this one showed an error page instead (which is not charged)
  bool early = false;                     // its page is shown as far as it came, the rest to come by its load
  bool ended = false;
};

}  // namespace zelora::html
