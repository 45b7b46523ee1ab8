// CZelDom: the component's model of one loaded document (the top page or one frame). The browser core keeps
// one per frame document and sends every request for that frame to it. It holds the document's interfaces,
// the BODY position, the frame record, the settings and the core, the page summary and the point of regard
// (the reader's position, kept as a node proxy), and renders the spoken or plain text between two positions.
// Used only on the thread that owns the browser objects.
#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "com/com.h"
#include "dax/com/CollectorServices.h"
#include "dax/document/AccesskeyIndex.h"
#include "dax/document/DomLiveness.h"
#include "dax/document/QuickSummary.h"
#include "dax/document/ZelDomEventCallback.h"
#include "dax/model/DaxSettings.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/NodeSelector.h"
#include "dax/model/nodes/FormRecords.h"
#include "html/document.h"

class INodeObject;
class CLanguageGuesser;
class CLongRunBreaker;
class CTextHighlighter;
class CZelTableJumper;
class CTableSummary;
class CWalkCache;
class CoDaxPacketCollection;
class CZelTreeWalker;
class CFormSubmission;
struct IHTMLEventObj;

// What the core knows of a document when it lists it.
struct CFrameRecord {
  IHTMLDocument2* document = nullptr;
  CDaxString title;                         // the frame element's title, else its name; empty for the top page
  CDaxString longdesc;                      // the frame element's longdesc
  IHTMLDocument2* parentDocument = nullptr;  // null for the top page
  IHTMLElement* frameElement = nullptr;      // the IFRAME element, null otherwise
};

class CZelDom : public IUnknown {
 public:
  // Builds the model (see the construction order in ZelDom.cpp); throws CDomException 16 when a document
  // interface, the root or the BODY is missing, or the document face cannot be made.
  CZelDom(const CFrameRecord& frame, long frameIndex, ICollectorServices* collector, CDaxSettings* settings);
  CZelDom(const CZelDom&) = delete;
  CZelDom& operator=(const CZelDom&) = delete;
  virtual ~CZelDom();

  // Not reference counted: AddRef and Release answer 0; QueryInterface answers IUnknown and the model's
  // private identifier with the model itself.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 0; }
  ULONG STDMETHODCALLTYPE Release() override { return 0; }

  ICollectorServices* GetCollector() const { return collector_; }
  CDaxSettings* GetSettings() const { return settings_; }
  IHTMLDocument2* GetHTMLDocument() const { return document_; }
  IHTMLDocument3* GetHTMLDocument3() const { return document3_; }
  IHTMLDOMNode* GetRootNode() const { return rootNode_; }
  CNodeSelector GetBodyNode() const { return bodyPosition_; }
  const CNodeSelector& BodyPosition() const { return bodyPosition_; }
  // The start of the document element.
  CNodeSelector RootPosition() { return CNodeSelector(this, rootNode_); }
  IHTMLDocument2* GetParentDocument() const { return parentDocument_; }
  IHTMLElement* GetFrameElement() const { return frameElement_; }
  CZelDom* GetParentDom() const { return parentDom_; }
  long GetFrameIndex() const { return frameIndex_; }
  // The model's new place in the core's list, when a frame that came later took a place before it: its document
  // events report the new index, and its summary names its parent's (renumbered first) as the parent frame.
  void Renumber(long frameIndex);
  const CDaxString& GetFrameTitle() const { return frameTitle_; }
  const CDaxString& GetFrameLongdesc() const { return frameLongdesc_; }
  // The host's face of this model (borrowed).
  IDispatch* GetDocumentObject() const { return documentObject_; }
  // The token the model's faces keep: it tells them when the model is gone.
  const std::shared_ptr<CDomLiveness>& GetLiveness() const { return liveness_.Token(); }
  CLanguageGuesser* GetLanguageGuesser() const { return languageGuesser_.get(); }
  CTextHighlighter* GetHighlighter() const { return highlighter_.get(); }
  // The language of a packet made at the position.
  long LanguageFor(const CNodeSelector& position) const;

  const CQuickSummary& GetQuickSummary() const { return quickSummary_; }
  // Script injection fills the summary.
  void SetQuickSummary(const CQuickSummary& summary) { quickSummary_ = summary; }
  // The cache of the request under way that only reads the page, null outside one (see CWalkCache).
  CWalkCache* GetWalkCache() const { return walkCache_; }
  void SetWalkCache(CWalkCache* cache) { walkCache_ = cache; }
  // The cache of the last such request, kept with the page's change generation at its end: the next request
  // takes it over while the page has not changed since, so a long page's walks, one batch after another, ask
  // each element once (see CWalkCache::Scope).
  std::unique_ptr<CWalkCache>& KeptWalkCache() { return keptWalkCache_; }
  uint64_t& KeptWalkGeneration() { return keptWalkGeneration_; }
  // Whether any element of the page carries a "disabled" attribute (what makes an element disabled); most
  // pages have none, and then no position needs to look for a disabled element above it. Asked of the page
  // once for each of its reader generations (true when the page cannot be asked).
  bool AnyElementDisabled();
  // What the reader knows of the page's forms, kept for its reader generation.
  CFormRecords& FormRecords() { return formRecords_; }
  // The page changed since `generationBefore` only by an element of our own that has no attributes (a line
  // break the reader put in): answers about the page's attributes that held then hold still.
  void AttributelessElementInserted(uint64_t generationBefore);

  // ---- Point of regard ----
  CNodeSelector GetPOR() const;
  // Moves the point of regard: collapses the option list of a SELECT being left, removes the highlight of
  // the element left, binds the node object of the new position and draws its highlight; the offset becomes 0.
  void SetPOR(const CNodeSelector& position);
  long GetPOROffset() const { return porOffset_; }
  void SetPOROffset(long offset) { porOffset_ = offset; }
  INodeObject* GetPORNode() { return &porProxy_; }
  CNodeSelector GetPreviousPOR() const { return CNodeSelector(previousPor_); }
  bool SetPORFromOrdinal(const CNodeOrdinal& ordinal);
  // The POR moves to the nearest renderable position after it, else before it; false when there is none.
  bool MoveToRenderable();
  // The element with that id (throws CDomException 15 when there is none).
  CNodeSelector GetElementById(const CDaxString& id);
  // The address under which the page's position is remembered.
  CDaxString GetUrl();
  // Restores the POR remembered for this page's address; false when none is remembered or it is gone.
  bool RestorePagePosition();

  // ---- Jump history ----
  // Saves the POR (at most 20, the oldest dropped): 26 while table reading is on, else 0.
  long PushJumpHistory();
  // Back to the newest saved position: 26 while table reading is on, 28 when the history is empty, else 0.
  long UndoJump();
  size_t JumpHistorySize() const { return jumpHistory_.size(); }
  bool IsTableReading() const { return tableJumper_ != nullptr; }

  // ---- Access keys and the tab order ----
  bool ActivateAccesskey(const CDaxString& key);
  bool GetAccesskeyPosition(const CDaxString& key, CNodeSelector& position);
  void ResetAccesskeyCycle();
  CAccesskeyIndex& GetAccesskeyIndex() {
    IndexAccesskeysIfDue();
    return accesskeyIndex_;
  }
  CDaxString& AccesskeyList() {
    IndexAccesskeysIfDue();
    return accesskeyList_;
  }
  // Appends an entry to the tab-order list (kept in tab order by the caller).
  void AddTabIndexEntry(long tabIndex, const CNodeSelector& position);
  void ClearTabIndexList();
  // Moves the tab-order cursor (FIRST, PREVIOUS, CURRENT, NEXT, LAST) and places the position on its entry;
  // false when the list is empty, the position is not in it (PREVIOUS, CURRENT, NEXT) or there is no entry
  // that way. PREV10 and NEXT10 answer false.
  bool MoveInTabList(CNodeSelector& position, long direction);
  // The cursor on the position's entry; false (the cursor past the end) when the position is not in the list.
  bool FindInTabList(const CNodeSelector& position);
  // Nothing renderable in the BODY.
  bool IsEmptyPage();

  // ---- Packets ----
  // The packets of the renderable positions from start to end (at most 50, and at most maxItems items unless
  // it is -1); a new collection, one reference for the caller. A line breaker that has just walked the range
  // (`passed`) gives the walk its positions and what it found there (block boundaries, renderability).
  IDispatch* CollectRange(const CNodeSelector& start, const CNodeSelector& end, DAXCTX context, long maxItems,
                          const CLongRunBreaker* passed = nullptr);
  IDispatch* RenderCurrentItem(const CNodeSelector* listEnd = nullptr);
  IDispatch* MakeTextPacket(const CNodeSelector& position, const CDaxString& text);
  bool HasRenderable(const CNodeSelector& position, DAXCTX context);
  IDispatch* RenderAllPhrases(const CNodeSelector& position, DAXCTX context);
  // One packet for the position (its phrase in the context), one reference for the caller; throws on failure.
  IDispatch* MakePacket(const CNodeSelector& position, DAXCTX context, long phrase);
  // The same, or null when the position's node object renders nothing (onlyRendered).
  IDispatch* MakePacket(const CNodeSelector& position, DAXCTX context, long phrase, bool onlyRendered);

  // ---- Unit navigation ----
  IDispatch* JumpItem(long direction);
  IDispatch* JumpBlock(long direction);
  IDispatch* JumpHeading(long direction, long unit);
  IDispatch* JumpLink(long direction);
  IDispatch* JumpStructure(long direction);
  IDispatch* JumpTable(long direction);
  IDispatch* JumpFormControl(long direction);
  void JumpSelectOption(long direction);
  // The unit jump of the core's RenderJump: refuses a pair without a move before anything moves.
  IDispatch* RenderJump(long direction, long unit);

  // ---- Characters and words ----
  IDispatch* JumpCharacterOrWord(long direction, long unit);
  long FindChar(const CDaxString& text, long from, long direction, long& start, long& end);
  long FindWord(const CDaxString& text, long from, long direction, long& start, long& end);
  bool IsWordDelimiter(const CDaxString& text, long index);

  // ---- Selection, scrolling and text ranges ----
  void ScrollIntoView(const CNodeSelector& position, float fraction);
  // The page's text selection and its text; null when there is none.
  IHTMLTxtRange* GetSelectionText(CDaxString& text);
  IHTMLTxtRange* SetSelection(const CNodeSelector& start, long startOffset, const CNodeSelector& end, long endOffset);
  // Replaces the highlighted range: the held one is collapsed to its start and selected (clearing the
  // visible selection), and a duplicate of the new one (when given) is held.
  void SetHighlightRange(IHTMLTxtRange* range);
  IHTMLTxtRange* GetHighlightRange() const { return highlightRange_; }
  // The spoken text of every renderable position from start to end (both included), joined by one blank.
  CDaxString RenderText(const CNodeSelector& start, const CNodeSelector& end);
  // The plain text of the text nodes from start to end, run together, SELECT contents left out.
  CDaxString RenderTextRange(const CNodeSelector& start, const CNodeSelector& end);

  // ---- Table reading (ZelDomTables.cpp) ----
  // On: builds the table jumper for the table at the POR (throws its CDomException when there is none) and
  // moves the POR to the jumper's position; nothing when it is on already. Off: deletes the jumper.
  void SetATRMode(bool on);
  CZelTableJumper* GetTableJumper() const { return tableJumper_; }
  // The roam flag; false while table reading is off.
  bool GetATRRoam() const;
  // Starts roaming (the current cell is remembered) or stops it (back to that cell); throws while off.
  void SetATRRoam(bool on);
  // DAXERR_NotInATRMode (record untouched) while off; else fills the record and answers 0.
  long GetTableSummary(CTableSummary& summary) const;
  // Moves the table jumper (the POR stays) and returns what to read: the cell, its spans, its place inside a
  // spanning cell and its headers, in the order CELL_INFO_AFTER asks for.
  IDispatch* RenderATRJump(long direction);
  // The header packet for the jumper's cell after a move (an empty collection when there are no headers).
  IDispatch* RenderTableHeaders(CZelTableJumper* jumper, long direction, bool moved);
  // The first TH whose id matches (both compared with the characters below '0' removed); throws
  // CDomException 15 when there is none.
  CNodeSelector GetHeaderCellById(const CDaxString& id);
  // Opens an address in the separate browser program (IEXPLORE_PATH), started with the address as its one
  // argument; without that program, with the desktop's handler for addresses.
  void OpenInSeparateBrowser(const CDaxString& address);

  // Tells the document's event sink that the next document event is raised by the component itself, and
  // that the component's own event call has returned.
  void MarkProgrammaticEvent();
  void ClearProgrammaticEvent();
  bool IsProgrammaticEvent() const;
  // The component inserted an element: the access-key and tab-order entries at or after it move with it.
  void ElementInserted(IHTMLDOMNode* element);

  // ---- Page preparation (ZelDomPreparation.cpp) ----
  // Long-description and citation links, image maps moved after their images, the META refresh taken over.
  // An element that cannot be prepared is skipped.
  void PreparePage();
  void InsertDescriptionLink(IHTMLDOMNode* element, const CDaxString& attribute, const CDaxString& text,
                             const CDaxString& place, bool imageRule);
  // The MAP the image's usemap ("#name") names (a new reference), or null.
  IHTMLDOMNode* FindUsemapMap(IHTMLDOMNode* image);
  CDaxString GetUsemapName(IHTMLDOMNode* image);
  // Puts the map, or a copy without its name, right after the image; `map` may be replaced.
  void RelocateMap(zelora::com::ComPtr<IHTMLDOMNode>& map, IHTMLDOMNode* image);
  void MoveMapAfterImage(zelora::com::ComPtr<IHTMLDOMNode>& map, IHTMLDOMNode* image);
  // The page's refresh period in seconds: the leading digits of the refresh META's content, at most a day.
  long GetMetaRefreshDelay();
  // The address the refresh META names after "url=", or empty when it names none (the page reloads itself).
  std::u16string GetMetaRefreshTarget();
  // The period a setting gives: -1 (none) below 0, the setting itself above 0; for 0 the page's own, and for a
  // page that refreshes at once, 0 for a redirect and 2 seconds for a reload of itself.
  long GetMetaRefreshEffectivePeriod(long seconds);
  // (Re)installs the refresh for the period the setting gives (0: the page's own); true when one was installed,
  // false when the setting gives none or the same period is in force. The refresh is carried out once per load:
  // the page goes to its target, or reloads, after the period.
  bool HandleMetaRefresh(long seconds);
  long GetMetaRefreshPeriod() const { return metaRefreshPeriod_; }
  LONG GetMetaRefreshTimer() const { return metaRefreshTimer_; }
  // The user stopped the page: its refresh is taken out and never installed again for this document.
  void StopMetaRefresh() {
    ClearMetaRefresh();
    refreshStopped_ = true;
  }

  // ---- Scripts, summary and access keys ----
  void PrepareSummaryAndKeys();
  CQuickSummary InjectScript();
  // Runs JavaScript in the document's window; true when it ran without error.
  bool ExecScript(const CDaxString& script);
  // The access-key index of the page's A, AREA, BUTTON, INPUT, TEXTAREA, LABEL and LEGEND elements.
  void IndexAccesskeys();
  // On the window's load event: the access-key index again (with OBJECT and SELECT, and a LEGEND standing for
  // its field set's first control) and the tab-order list.
  void AssociateLabels();
  // Moves the position onto the first form control inside its element; false when there is none.
  bool FindFormControlInside(CNodeSelector& position);

  // ---- Event positions, document services and forms (ZelDomForms.cpp) ----
  // The page position (and the character offset in its text node) under a mouse event's point, read through
  // the BODY's zoom; throws CDomException (file and line) when the event's point or source cannot be read.
  void PositionFromEvent(IHTMLEventObj* event, CNodeSelector& position, long& offset);
  void RecordMouseDown(IHTMLEventObj* event);
  // Records where a backward drag ended, or the end of a forward selection; a plain click records nothing.
  void RecordMouseUp(IHTMLEventObj* event);
  CNodeSelector GetMouseDownPosition() const { return CNodeSelector(mouseDownPosition_); }
  long GetMouseDownOffset() const { return mouseDownOffset_; }
  CNodeSelector GetMouseUpPosition() const { return CNodeSelector(mouseUpPosition_); }
  long GetMouseUpOffset() const { return mouseUpOffset_; }
  void MovePorToEvent(IHTMLEventObj* event);
  // The document element's offset size; false when it cannot be read.
  bool GetClientSize(long& width, long& height);
  // The change callback (kind 2) replaced by a new one, which is returned (borrowed).
  CZelDomEventCallback* CreateEventCallback(long kind);
  bool GetEventCallback(long kind, CZelDomEventCallback*& callback) const;
  // What a callback of the kind does: a SELECT's options changed, so the core raises SelectChange.
  void OnEventCallback(long kind);
  // A form submission captured from the entry field at the point of regard (one reference for the caller).
  CFormSubmission* CreateFormSubmission();
  void RunFormSubmission(CFormSubmission& submission, const CDaxString& text);
  // Submits the form around the point of regard when it is activateable; false otherwise.
  bool RunImpliedSubmission();

 private:
  void PlaceInitialPOR();
  void JumpByTable(long unit, long direction, CNodeSelector& landed);
  // The packet of a renderable position (phrase 0), null for any other; `knownRenderable` when the position was
  // just found renderable with the page as it stands, so that it is not asked again.
  IDispatch* MakePacketIfRenderable(CNodeSelector& position, DAXCTX context, bool knownRenderable = false);
  // The packet of a proxy made with new (the packet's node face takes it over).
  IDispatch* PacketFor(CNodeProxy* proxy, DAXCTX context, long phrase);
  CoDaxPacketCollection* NewCollection();
  void BuildAccesskeyIndex(bool onLoad);
  // The access-key index is built when first asked for, unless the window's load event builds it first (as it
  // does on most pages before anything is read): a new page is then not looked over twice for its keys. A page
  // whose index cannot be built has no keys.
  void IndexAccesskeysIfDue();
  void ClearMetaRefresh();

  // First of the members, so that it is the last to go: the faces' token expires with the model. The interfaces
  // are held by wrappers, so that a model that fails to build lets go of what it had taken.
  CDomLiveness::Holder liveness_;
  zelora::com::ComPtr<IHTMLDocument2> document_;
  CDaxString frameTitle_;
  CDaxString frameLongdesc_;
  zelora::com::ComPtr<IHTMLDocument2> parentDocument_;
  zelora::com::ComPtr<IHTMLElement> frameElement_;
  long frameIndex_ = 0;
  ICollectorServices* collector_ = nullptr;
  CDaxSettings* settings_ = nullptr;
  CZelDom* parentDom_ = nullptr;
  zelora::com::ComPtr<IHTMLDocument3> document3_;
  zelora::com::ComPtr<IHTMLDOMNode> rootNode_;
  CNodeSelector bodyPosition_;
  std::unique_ptr<CLanguageGuesser> languageGuesser_;
  zelora::com::ComPtr<IDispatch> documentObject_;
  PageEventSinkPtr documentEvents_;
  CNodeProxy porProxy_;
  CNodeProxy previousPor_;
  long porOffset_ = 0;
  CNodeProxy mouseDownPosition_;
  CNodeProxy mouseUpPosition_;
  long mouseDownOffset_ = 0;
  long mouseUpOffset_ = 0;
  CQuickSummary quickSummary_;
  std::unique_ptr<CTextHighlighter> highlighter_;
  IHTMLTxtRange* highlightRange_ = nullptr;
  CAccesskeyIndex accesskeyIndex_;
  CDaxString accesskeyList_;
  bool accesskeysDue_ = false;
  std::vector<std::pair<long, std::unique_ptr<CNodeOrdinal>>> tabIndexList_;
  size_t tabCursor_ = 0;
  std::deque<CNodeSelector> jumpHistory_;
  PageEventSinkPtr rootElementEvents_;
  CNodeSelector metaRefreshPosition_;
  bool hasMetaRefresh_ = false;
  bool refreshStopped_ = false;
  LONG metaRefreshTimer_ = 0;
  long metaRefreshPeriod_ = 0;
  CWalkCache* walkCache_ = nullptr;
  std::unique_ptr<CWalkCache> keptWalkCache_;
  uint64_t keptWalkGeneration_ = 0;
  int anyDisabled_ = -1;  // -1 while not known for anyDisabledGeneration_
  uint64_t anyDisabledGeneration_ = 0;
  CFormRecords formRecords_{this};
  std::unique_ptr<CZelDomEventCallback, CZelDomEventCallbackRelease> selectChangeCallback_;

 protected:
  // Set exactly while advanced table reading is on; owned by table reading.
  CZelTableJumper* tableJumper_ = nullptr;
};

// Remembers the position and offset for the address of the position's document (at most 100 addresses, the
// least recently stamped evicted). Called by the core before its back, forward and refresh moves.
void SavePagePosition(const CNodeSelector& position, long offset);
// Cuts the packets of a collection to the characters from the start position's offset to the end position's.
void TrimPacketRange(IDispatch* collection, const CNodeSelector& start, long startOffset, const CNodeSelector& end,
                     long endOffset);
// Puts a range at a position and offset: mode 5 from the offset to the document's end, mode 3 from the
// document's start to the offset.
void PlaceRangeAt(IHTMLTxtRange* range, const CNodeSelector& position, long offset, long mode);
// The offset, in the position's text node, of the range's end (the range's start is moved); failures keep
// the outputs.
void OffsetFromRange(IHTMLTxtRange* range, CNodeSelector& position, long& offset);
// From an element's first child, the text node holding the range's end and the offset there.
void LocateRangeEnd(IHTMLTxtRange* range, CNodeSelector& position, long& offset);
// The last position before the next block boundary (a walker on a boundary first steps past it).
void MoveToItemEnd(CZelTreeWalker& walker);
// Steps back (FIRST, PREV10, PREVIOUS) or forward (other directions) once, then on to renderable content.
void MoveToAdjacentRenderable(CNodeSelector& position, long direction);
