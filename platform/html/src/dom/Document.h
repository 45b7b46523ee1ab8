// The document object: the COM face of a page (IHTMLDocument2/3/4) and the owner of everything of the page:
// its node store, its node objects (made on first use, kept while held), its window and location, its style
// engine and what the view needs recorded.
//
// Lifetime: the document counts references; node objects, the window and the location count on the
// document's count, so a page lives while anything of it is held (a held node object counts once there, and
// keeps a count of its own). Collections, style objects and text ranges are separate objects that hold a
// reference on the document.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Location.h"
#include "NodeObjectStore.h"
#include "PageLayout.h"
#include "RenderedText.h"
#include "OpaqueDispatch.h"
#include "PageBudget.h"
#include "StyleEngine.h"
#include "Tree.h"
#include "Window.h"
#include "html/page.h"

namespace zelora::html {

class NodeObject;

ZELORA_DEFINE_GUID(IID_ZeloraDocumentImpl, "28560B79-D16A-4305-84EE-E198C2195316");

class Document final : public IHTMLDocument2, public IHTMLDocument3, public IHTMLDocument4 {
 public:
  Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Our document behind any interface of it, or null (no reference is taken).
  static Document* From(IUnknown* p);

  void LoadBytes(const PageSource& source);
  void LoadText(std::u16string_view html, std::u16string_view url);
  // The document was made from the start of its page, which has now come whole: the rest is added to it (see
  // RestOfPage.h). Its scripts do not run.
  void AddRestOfPage(std::string_view bytes);

  // ---- IUnknown, IDispatch ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  // Every held node object counts here: kept inline for the walks that hand out nodes all the time.
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) LastRelease();
    return n;
  }
  ZELORA_HTML_OPAQUE_DISPATCH

  // ---- IHTMLDocument2 ----
  HRESULT STDMETHODCALLTYPE get_all(IHTMLElementCollection** p) override;
  HRESULT STDMETHODCALLTYPE get_body(IHTMLElement** p) override;
  HRESULT STDMETHODCALLTYPE get_activeElement(IHTMLElement** p) override;
  HRESULT STDMETHODCALLTYPE put_title(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_title(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_URL(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_location(IHTMLLocation** p) override;
  HRESULT STDMETHODCALLTYPE get_parentWindow(IHTMLWindow2** p) override;
  HRESULT STDMETHODCALLTYPE get_frames(IHTMLFramesCollection2** p) override;
  HRESULT STDMETHODCALLTYPE get_charset(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE createElement(BSTR eTag, IHTMLElement** newElem) override;
  HRESULT STDMETHODCALLTYPE get_selection(IHTMLSelectionObject** p) override;
  HRESULT STDMETHODCALLTYPE elementFromPoint(LONG x, LONG y, IHTMLElement** elementHit) override;
  HRESULT STDMETHODCALLTYPE execCommand(BSTR cmdID, VARIANT_BOOL showUI, VARIANT value, VARIANT_BOOL* pfRet) override;

  // ---- IHTMLDocument3 ----
  HRESULT STDMETHODCALLTYPE get_documentElement(IHTMLElement** p) override;
  HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR v, IHTMLElementCollection** pelColl) override;
  HRESULT STDMETHODCALLTYPE getElementById(BSTR v, IHTMLElement** pel) override;
  HRESULT STDMETHODCALLTYPE createTextNode(BSTR text, IHTMLDOMNode** newTextNode) override;

  // ---- IHTMLDocument4 ----
  HRESULT STDMETHODCALLTYPE fireEvent(BSTR bstrEventName, VARIANT* pvarEventObject,
                                      VARIANT_BOOL* pfCancelled) override;
  HRESULT STDMETHODCALLTYPE createEventObject(VARIANT* pvarEventObject, IHTMLEventObj** ppEventObj) override;

  // ---- The page's services ----
  Tree& tree() { return tree_; }
  StyleEngine& styles() { return *styles_; }
  Window& window() { return window_; }
  Location& location() { return location_; }
  PageHost* host() const { return host_.get(); }
  void SetHost(std::shared_ptr<PageHost> host);
  IUnknown* Identity() { return static_cast<IHTMLDocument2*>(this); }

  // The node object of a node, made on first use (no reference is taken).
  NodeObject* Object(NodeId id);
  // Room for a node object being made (see NodeObject's operator new).
  void* ObjectRoom(size_t size) { return objects_.Allocate(size); }
  NodeObjectStore& objects() { return objects_; }
  // A node's interface with a reference; S_OK and null for kNoNode.
  template <class I>
  HRESULT Out(NodeId id, I** out);
  // The node behind a node object of this document, or kNoNode.
  NodeId NodeOf(IUnknown* p) const;

  const std::u16string& Address() const { return url_; }
  void SetAddress(std::u16string_view url) {
    url_ = std::u16string(url);
    baseVersion_ = 0;  // the base follows the address
  }
  // The base address: the first BASE element's href resolved against the address, else the address (the
  // address of a document made from a srcdoc being the base of the page around it).
  const std::u16string& BaseAddress();
  std::u16string Resolve(std::u16string_view ref);

  NodeId Body();  // BODY or FRAMESET, kNoNode when none
  // The rendered text of the BODY, built when first asked for after a change of the page.
  const RenderedText& BodyText() { return BodyTextTo(RenderedText::kWhole); }
  // The same text built at least until it is longer than `length` (see RenderedText::Reach): what reads only
  // the start of a long page builds no more of it.
  const RenderedText& BodyTextTo(uint32_t length);
  // The page's geometry (the line model until the view gives its own).
  PageLayout& layout();
  void SetLayout(std::shared_ptr<PageLayout> layout) { layout_ = std::move(layout); }
  // The view's observer of the page's changes (null: none).
  void SetObserver(std::shared_ptr<PageObserver> observer);
  PageObserver* observer() const { return observer_.get(); }
  NodeId Head();
  NodeId FindById(std::u16string_view id);  // also a MAP by name
  // The FORM a control belongs to: the FORM its form attribute names, else the nearest enclosing FORM.
  NodeId FormOwnerOf(NodeId control);
  NodeId ActiveElement() const { return active_; }
  // An element that becomes active makes the frame element holding its document active in the document
  // around it, and so on up: the active element of the top document leads to the innermost one.
  void SetActiveElement(NodeId id) {
    active_ = id;
    for (Document* d = this; id != kNoNode && d->parent_ && d->frameElement_ != kNoNode; d = d->parent_)
      d->parent_->active_ = d->frameElement_;
  }

  // Frames.
  Document* ParentDocument() const { return parent_; }
  NodeId FrameElement() const { return frameElement_; }
  void SetParent(Document* parent, NodeId frameElement) {
    parent_ = parent;
    frameElement_ = frameElement;
  }
  // Documents attached to the FRAME and IFRAME elements of this document, in document order.
  std::vector<Document*> FrameDocuments();
  Document* Top();

  // View records.
  void RecordScroll(NodeId element, bool alignToTop) {
    scrolled_ = element;
    scrollTop_ = alignToTop;
    ++scrolls_;
    if (observer_) observer_->ScrolledIntoView(element);
  }
  NodeId ScrolledElement() const { return scrolled_; }
  bool ScrollAlignToTop() const { return scrollTop_; }
  unsigned long ScrollCount() const { return scrolls_; }
  // The selection: a range's ends, and for the view record its element and offsets in the element's text;
  // hasText is false for a collapsed range (a caret, no selected text).
  void SelectRange(const RangeEnds& ends, NodeId element, LONG start, LONG end, bool hasText) {
    selected_ = ends;
    hasSelection_ = hasText;
    selection_ = element;
    selectionStart_ = start;
    selectionEnd_ = end;
    if (observer_) observer_->SelectionChanged();
  }
  void ClearSelection() {
    hasSelection_ = false;
    selection_ = kNoNode;
    selectionStart_ = selectionEnd_ = 0;
    if (observer_) observer_->SelectionChanged();
  }
  bool SelectedRange(RangeEnds* ends) const {
    if (hasSelection_) *ends = selected_;
    return hasSelection_;
  }
  NodeId SelectionElement() const { return selection_; }
  LONG SelectionStart() const { return selectionStart_; }
  LONG SelectionEnd() const { return selectionEnd_; }

  // The memory the page's documents may hold together (null: no limit). What the document holds now counts
  // as taken already; ChargeGrowth takes what its nodes and text grew by since, and answers false (taking
  // nothing, and from then on for good) when the budget cannot give it.
  void SetMemoryBudget(std::shared_ptr<PageBudget> budget);
  bool ChargeGrowth();
  bool OverMemoryBudget() const { return overBudget_; }

  // The options of the list box asked about last, kept until the tree's structure changes, and the option it
  // has chosen, kept until anything changes: a reader going through the options of a list of thousands one at
  // a time finds them once (FormState keeps them).
  struct ListOptions {
    NodeId select = kNoNode;
    uint64_t structureVersion = 0;
    std::vector<NodeId> options;
    bool chosenKnown = false;
    uint64_t chosenVersion = 0;
    NodeId chosen = kNoNode;
  };
  ListOptions& LastListOptions() { return listOptions_; }

  // Structure changes made through the DOM (checked by the callers): inserting child into parent before ref
  // (kNoNode: at the end) after taking it out of where it was.
  void Insert(NodeId parent, NodeId child, NodeId ref);
  // Parses markup to be put inside parent before ref (the text rules look at that place); returns the new
  // detached nodes.
  std::vector<NodeId> ParseFragment(std::u16string_view markup, NodeId parent, NodeId ref);
  // Whether a SCRIPT element came from markup that script wrote (innerHTML, outerHTML, insertAdjacentHTML):
  // such a script never runs, as in a browser, wherever it is put.
  bool IsWrittenScript(NodeId script) const {
    return std::binary_search(writtenScripts_.begin(), writtenScripts_.end(), script);
  }

 private:
  ~Document();
  void MakeStyleEngine();
  void DetachAllFrames();

  void LastRelease();
  std::atomic<ULONG> refs_{0};
  Tree tree_;
  std::unique_ptr<StyleEngine> styles_;
  StyleSheetLoader loader_;
  NodeObjectStore objects_;
  Window window_;
  Location location_;
  std::shared_ptr<PageHost> host_;
  std::u16string url_;
  std::u16string inheritedBase_;  // the address read against instead of url_ (empty: url_)
  std::shared_ptr<PageBudget> memoryBudget_;
  size_t memoryCharged_ = 0;
  bool overBudget_ = false;
  ListOptions listOptions_;
  std::string charset_;
  uint64_t baseVersion_ = 0;
  std::u16string base_;
  NodeId active_ = kNoNode;
  Document* parent_ = nullptr;
  NodeId frameElement_ = kNoNode;
  NodeId scrolled_ = kNoNode;
  bool scrollTop_ = true;
  unsigned long scrolls_ = 0;
  NodeId selection_ = kNoNode;
  LONG selectionStart_ = 0;
  LONG selectionEnd_ = 0;
  RangeEnds selected_;
  bool hasSelection_ = false;
  RenderedText bodyText_;
  std::shared_ptr<PageLayout> layout_;
  // Tells the view of each change, and the host of those that can add, take out or retarget a frame.
  struct TreeRelay final : TreeObserver {
    PageObserver* to = nullptr;
    PageHost* host = nullptr;
    const Tree* tree = nullptr;
    void TreeChanged(NodeId element, bool structure, bool render) override;
  };
  void RelayTree(bool on);
  std::shared_ptr<PageObserver> observer_;
  TreeRelay relay_;
  uint64_t bodyTextVersion_ = 0;
  NodeId bodyTextRoot_ = kNoNode;
  std::vector<NodeId> writtenScripts_;  // in order: node ids only grow
};

}  // namespace zelora::html
