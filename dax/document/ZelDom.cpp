#include "dax/document/ZelDom.h"

#include <map>

#include "dax/com/CoDaxDocument.h"
#include "dax/document/LanguageGuesser.h"
#include "dax/document/TextHighlighter.h"
#include "dax/model/DomException.h"
#include "dax/model/TagQuestions.h"
#include "dax/model/WalkCache.h"
#include "dax/model/ZelTableJumper.h"
#include "dax/model/ZelTreeJumper.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

// The range units of page text read for the language guess, first and at most before the whole text is (a CR
// LF pair is one unit): the guess is mostly decided by the count of short words within the first few thousand
// characters. The text is rendered only as far as it is read, so the beginnings grow by small steps up to the
// budget, where the counting mostly stops, and double after it (the guesser reads each longer beginning on
// from where the last one ran out).
constexpr long kFirstGuessReach = CLanguageGuesser::kBudget / 4;
constexpr long kGuessReach = 4 * CLanguageGuesser::kBudget;

}  // namespace

CZelDom::CZelDom(const CFrameRecord& frame, long frameIndex, ICollectorServices* collector, CDaxSettings* settings)
    : liveness_(this, collector ? collector->GetLifeHandle() : nullptr),
      frameTitle_(frame.title),
      frameLongdesc_(frame.longdesc),
      frameIndex_(frameIndex),
      collector_(collector),
      settings_(settings) {
  document_ = frame.document;
  parentDocument_ = frame.parentDocument;
  frameElement_ = frame.frameElement;

  ComPtr<IHTMLElement> root, body;
  ComPtr<IHTMLDOMNode> bodyNode;
  if (!document_ || FAILED(document_->QueryInterface(document3_.Out())) || !document3_ ||
      FAILED(document3_->get_documentElement(root.Out())) || !root || FAILED(root->QueryInterface(rootNode_.Out())) ||
      !rootNode_ || FAILED(document_->get_body(body.Out())) || !body || FAILED(body->QueryInterface(bodyNode.Out())))
    throw CDomException(DAXERR_DocCreateFail);
  bodyPosition_ = CNodeSelector(this, bodyNode);
  previousPor_.MoveTo(bodyPosition_);
  mouseDownPosition_.MoveTo(bodyPosition_);
  mouseUpPosition_.MoveTo(bodyPosition_);
  CreateEventCallback(CZelDomEventCallback::kSelectChange);

  PlaceInitialPOR();
  if (parentDocument_ && collector_) parentDom_ = collector_->FindDocument(parentDocument_);
  try {
    PreparePage();
    PrepareSummaryAndKeys();
  } catch (const CDomException&) {
    ClearMetaRefresh();
    DAX_THROW_HERE();
  }
  highlighter_ = std::make_unique<CTextHighlighter>(this);
  languageGuesser_ = std::make_unique<CLanguageGuesser>(settings_);
  // The guess needs only the first part of the page text, whose rendering is kept for the reading that
  // follows; the whole body's text is read only when the longest part runs out before the guesser has counted
  // enough.
  for (long reach = kFirstGuessReach;;
       reach = reach < CLanguageGuesser::kBudget ? reach + kFirstGuessReach : 2 * reach) {
    bool whole = false;
    const CDaxString start = highlighter_->GetBodyTextStart(reach, &whole);
    if (whole) {
      languageGuesser_->Guess(start);
      break;
    }
    if (languageGuesser_->GuessFromStart(start)) break;
    if (reach >= kGuessReach) {
      languageGuesser_->Guess(highlighter_->GetBodyText());
      break;
    }
  }
  if (collector_) documentEvents_.reset(collector_->ConnectDocumentEvents(this, frameIndex_));

  ComPtr<CoDaxDocument> face;
  if (FAILED(zelora::com::MakeObject(&face)) || FAILED(face->put_Adaptee(static_cast<IUnknown*>(this))))
    throw CDomException(DAXERR_DocCreateFail);
  documentObject_.Attach(static_cast<IDaxDocument*>(face.Detach()));
}

void CZelDom::Renumber(long frameIndex) {
  if (parentDom_) quickSummary_.values[CQuickSummary::kParentFrame] = parentDom_->GetFrameIndex();
  if (frameIndex == frameIndex_) return;
  frameIndex_ = frameIndex;
  if (collector_) documentEvents_.reset(collector_->ConnectDocumentEvents(this, frameIndex_));
}

void CZelDom::PlaceInitialPOR() {
  if (collector_ && collector_->IsRestoringPosition() && RestorePagePosition()) return;
  ComPtr<IHTMLLocation> location;
  ComBstr hash;
  if (FAILED(document_->get_location(location.Out())) || !location) throw CDomException(DAXERR_DocCreateFail);
  if (SUCCEEDED(location->get_hash(hash.Out()))) {
    std::u16string_view target = hash.View();
    while (!target.empty() && target.front() == u'#') target.remove_prefix(1);
    if (!target.empty()) {
      try {
        const CNodeSelector found = GetElementById(CDaxString(target));
        SetPOR(found);
        previousPor_.MoveTo(found);
        ScrollIntoView(found, 0);
        return;
      } catch (const CDomException&) {
        // An unknown target: the first renderable position instead.
      }
    }
  }
  CZelTreeJumper first(RootPosition());
  try {
    first.ForwardToRenderable();
    SetPOR(first);
  } catch (const CDomException&) {
    SetPOR(RootPosition());
  }
}

CZelDom::~CZelDom() {
  liveness_.Expire();
  selectChangeCallback_.reset();
  keptWalkCache_.reset();
  delete tableJumper_;
  tableJumper_ = nullptr;
  ClearMetaRefresh();
  rootElementEvents_.reset();
  accesskeyIndex_.Clear();
  tabIndexList_.clear();
  documentEvents_.reset();
  porProxy_.Unbind();
  previousPor_.Unbind();
  mouseDownPosition_.Unbind();
  mouseUpPosition_.Unbind();
  documentObject_ = nullptr;
  if (highlightRange_) highlightRange_->Release();
  highlighter_.reset();
  languageGuesser_.reset();
  jumpHistory_.clear();
  rootNode_ = nullptr;
  document3_ = nullptr;
  frameElement_ = nullptr;
  parentDocument_ = nullptr;
  document_ = nullptr;
}

HRESULT CZelDom::QueryInterface(REFIID iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (iid == IID_IUnknown || iid == IID_ZelDomPrivate) {
    *ppv = static_cast<IUnknown*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

void CZelDom::MarkProgrammaticEvent() {
  if (documentEvents_) documentEvents_->SetProgrammaticEvent();
}

void CZelDom::ClearProgrammaticEvent() {
  if (documentEvents_) documentEvents_->ClearProgrammaticEvent();
}

bool CZelDom::IsProgrammaticEvent() const { return documentEvents_ && documentEvents_->IsProgrammaticEvent(); }

long CZelDom::LanguageFor(const CNodeSelector& position) const {
  return languageGuesser_ ? languageGuesser_->LanguageFor(position) : position.GetLanguage();
}

// ---- Point of regard -------------------------------------------------------------------------------------------

CNodeSelector CZelDom::GetPOR() const { return CNodeSelector(porProxy_); }

namespace {
// The enclosing SELECT of a position that is one or lies inside one.
CZelTreeWalker UpToSelect(const CNodeSelector& position) {
  CZelTreeWalker walker(position);
  while (walker.GetTagEnum() != DAX_SELECT && walker.MoveParent(/*atEnd=*/false)) {
  }
  return walker;
}
bool InSelect(const CNodeSelector& p) { return p.GetTagEnum() == DAX_SELECT || p.IsAncestorTag(DAX_SELECT); }
}  // namespace

void CZelDom::SetPOR(const CNodeSelector& position) {
  const bool placed = porProxy_.IsPlaced();
  const CNodeSelector old = GetPOR();
  if (placed && !old.IsEqual(previousPor_)) previousPor_.MoveTo(old);
  if (placed && old.IsEqual(position)) {
    porOffset_ = 0;
    return;
  }
  // A position that the page's script took out of the page (an option of a list it filled anew) has no list
  // to close and no highlight to take off: the reading position leaves it all the same.
  bool oldInPage = placed;
  if (placed) {
    try {
      CNodeSelector(old).BuildAncestorStack();
    } catch (const CDomException&) {
      oldInPage = false;
    }
  }
  if (oldInPage) {
    if (InSelect(old)) {
      CZelTreeWalker a = UpToSelect(old);
      bool same = false;
      if (InSelect(position)) {
        CZelTreeWalker b = UpToSelect(position);
        b.SetAtEnd(a.IsAtEnd());
        same = a.IsEqual(b);
      }
      if (!same) {
        CNodeProxy list(a);
        if (list.IsAllowShowChildren()) {
          list.EnableShowChildren(/*show=*/false);
          if (collector_) collector_->FireSelectChange();
        }
      }
    }
    if (old.IsHighlighted()) old.RemoveHighlight();
  }
  porProxy_.MoveTo(position);
  porOffset_ = 0;
  if (porProxy_.IsPlaced() && collector_ && collector_->IsHighlighting()) {
    const long tag = porProxy_.GetTagEnum();
    if (tag != DAX_FORM && (tag == DAX_IMG || tag == DAX_MAP || IsFormElementTagEnum(tag)))
      porProxy_.HighlightElement(/*on=*/true);
  }
}

bool CZelDom::SetPORFromOrdinal(const CNodeOrdinal& ordinal) {
  CNodeSelector position = RootPosition();
  if (!ordinal.ToSelector(position)) return false;
  SetPOR(position);
  return true;
}

bool CZelDom::MoveToRenderable() {
  CZelTreeWalker forward(GetPOR());
  bool found = forward.IsRenderable();
  while (!found && forward.MoveNext()) found = forward.IsRenderable();
  if (found) {
    SetPOR(forward);
    return true;
  }
  CZelTreeWalker backward(GetPOR());
  while (!found && backward.MovePrev()) found = backward.IsRenderable();
  SetPOR(found ? CNodeSelector(backward) : GetPOR());
  return found;
}

CNodeSelector CZelDom::GetElementById(const CDaxString& id) {
  ComPtr<IHTMLElement> element;
  ComPtr<IHTMLDOMNode> node;
  if (FAILED(document3_->getElementById(ComBstr(id.View()), element.Out())) || !element ||
      FAILED(element->QueryInterface(node.Out())) || !node)
    throw CDomException(DAXERR_HTMLIDNotFound);
  return CNodeSelector(this, node);
}

CDaxString CZelDom::GetUrl() {
  ComPtr<IHTMLElement> root;
  if (FAILED(document3_->get_documentElement(root.Out())) || !root) DAX_THROW_HERE();
  ComVariant value;
  if (SUCCEEDED(root->getAttribute(ComBstr(u"ORVZEL_LocationURL"), 0, &value)) && value.vt == VT_BSTR)
    return CDaxString(zelora::com::BstrView(value.bstrVal));
  ComPtr<IHTMLLocation> location;
  ComBstr href;
  if (FAILED(document_->get_location(location.Out())) || !location || FAILED(location->get_href(href.Out())))
    DAX_THROW_HERE();
  return CDaxString(href.View());
}

// ---- Jump history ----------------------------------------------------------------------------------------------

namespace {
constexpr size_t kJumpHistoryLimit = 20;
}

long CZelDom::PushJumpHistory() {
  if (IsTableReading()) return DAXERR_InATRMode;
  if (jumpHistory_.size() >= kJumpHistoryLimit) jumpHistory_.pop_front();
  jumpHistory_.push_back(GetPOR());
  return 0;
}

long CZelDom::UndoJump() {
  if (IsTableReading()) return DAXERR_InATRMode;
  if (jumpHistory_.empty()) return DAXERR_EmptyJumpHistory;
  SetPOR(jumpHistory_.back());
  jumpHistory_.pop_back();
  porOffset_ = 0;
  return 0;
}

// ---- Page-position memory --------------------------------------------------------------------------------------

namespace {
struct PagePositions {
  std::map<std::u16string, std::unique_ptr<CNodeOrdinal>> positions;
  std::map<std::u16string, long> stamps;
  std::map<std::u16string, long> offsets;
  long counter = 0;

  static PagePositions& The() {
    static PagePositions memory;
    return memory;
  }
};
constexpr size_t kRememberedPages = 100;
}  // namespace

void SavePagePosition(const CNodeSelector& position, long offset) {
  CZelDom* dom = position.GetDocument();
  if (!dom) DAX_THROW_HERE();
  const std::u16string url = dom->GetUrl().ToWide();
  PagePositions& m = PagePositions::The();
  auto ordinal = std::make_unique<CNodeOrdinal>(position);
  m.positions[url] = std::move(ordinal);
  m.stamps[url] = m.counter;
  m.offsets[url] = offset;
  m.counter = m.counter == 0x7FFFFFFE ? 0 : m.counter + 1;
  if (m.stamps.size() <= kRememberedPages) return;
  // The victim: the least recently stamped, where stamps above the counter were made before its restart.
  const long counter = m.counter;
  long best = counter;
  const std::u16string* victim = nullptr;
  for (const auto& [key, stamp] : m.stamps) {
    bool take;
    if (stamp > counter)
      take = best <= counter || stamp < best;
    else
      take = best <= counter && stamp < best;
    if (take) {
      best = stamp;
      victim = &key;
    }
  }
  if (!victim) return;
  const std::u16string key = *victim;
  m.positions.erase(key);
  m.stamps.erase(key);
  m.offsets.erase(key);
}

bool CZelDom::RestorePagePosition() {
  CDaxString url;
  try {
    url = GetUrl();
  } catch (const CDomException&) {
    return false;
  }
  PagePositions& m = PagePositions::The();
  auto found = m.positions.find(url.ToWide());
  if (found == m.positions.end()) return false;
  if (!SetPORFromOrdinal(*found->second)) return false;
  auto offset = m.offsets.find(url.ToWide());
  if (offset != m.offsets.end()) porOffset_ = offset->second;
  return true;
}

// ---- Access keys and the tab order -----------------------------------------------------------------------------

bool CZelDom::ActivateAccesskey(const CDaxString& key) {
  IndexAccesskeysIfDue();
  CNodeOrdinal* entry = nullptr;
  if (!accesskeyIndex_.Find(key, entry) || !entry) return false;
  return SetPORFromOrdinal(*entry);
}

bool CZelDom::GetAccesskeyPosition(const CDaxString& key, CNodeSelector& position) {
  IndexAccesskeysIfDue();
  CNodeOrdinal* entry = nullptr;
  if (!accesskeyIndex_.Find(key, entry) || !entry) return false;
  if (!position.IsPlaced()) position = RootPosition();
  return entry->ToSelector(position);
}

void CZelDom::ResetAccesskeyCycle() {
  IndexAccesskeysIfDue();
  for (char16_t c : accesskeyList_.View()) accesskeyIndex_.SetCyclePosition(CDaxString(std::u16string_view(&c, 1)), 0);
}

void CZelDom::ElementInserted(IHTMLDOMNode* element) {
  long index = 0;
  try {
    index = CNodeOrdinal(CNodeSelector(this, element)).GetIndex();
  } catch (const CDomException&) {
    return;
  }
  // An index still to be built is built from the page as it then stands.
  if (!accesskeysDue_) accesskeyIndex_.ShiftIndexesFrom(index);
  for (auto& entry : tabIndexList_)
    if (entry.second->GetIndex() >= index) entry.second->ShiftIndex(1);
}

void CZelDom::AddTabIndexEntry(long tabIndex, const CNodeSelector& position) {
  tabIndexList_.emplace_back(tabIndex, std::make_unique<CNodeOrdinal>(position));
  tabCursor_ = tabIndexList_.size();
}

void CZelDom::ClearTabIndexList() {
  tabIndexList_.clear();
  tabCursor_ = 0;
}

bool CZelDom::FindInTabList(const CNodeSelector& position) {
  const CNodeOrdinal target(position);
  for (tabCursor_ = 0; tabCursor_ < tabIndexList_.size(); ++tabCursor_) {
    const CNodeOrdinal& entry = *tabIndexList_[tabCursor_].second;
    if (entry.GetIndex() == target.GetIndex() && entry.GetCount() == target.GetCount()) return true;
  }
  return false;
}

bool CZelDom::MoveInTabList(CNodeSelector& position, long direction) {
  if (tabIndexList_.empty()) return false;
  if (direction == DAXNAV_PREVIOUS || direction == DAXNAV_CURRENT || direction == DAXNAV_NEXT) {
    if (!FindInTabList(position)) return false;
  }
  switch (direction) {
    case DAXNAV_FIRST:
      tabCursor_ = 0;
      break;
    case DAXNAV_LAST:
      tabCursor_ = tabIndexList_.size() - 1;
      break;
    case DAXNAV_PREVIOUS:
      if (tabCursor_ == 0) return false;
      --tabCursor_;
      break;
    case DAXNAV_NEXT:
      if (tabCursor_ + 1 >= tabIndexList_.size()) return false;
      ++tabCursor_;
      break;
    case DAXNAV_CURRENT:
      break;
    default:
      // Nothing asks for steps of ten through the tab order.
      return false;
  }
  if (!position.IsPlaced()) position = RootPosition();
  return tabIndexList_[tabCursor_].second->ToSelector(position);
}

bool CZelDom::IsEmptyPage() {
  if (quickSummary_.values[3] != 0) return false;
  CZelTreeWalker walker(bodyPosition_);
  do {
    if (walker.IsRenderable(0)) return false;
  } while (walker.MoveNext());
  return true;
}
