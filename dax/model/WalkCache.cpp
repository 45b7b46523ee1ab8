#include "dax/model/WalkCache.h"

#include <memory>

#include "dax/document/ZelDom.h"
#include "html/view.h"
#include "zelora/verify.h"

namespace {
// A kept cache larger than this starts again empty, so that a long page's node objects are not all kept alive.
constexpr size_t kKeptWalkEntries = 4096;
}  // namespace

CWalkCache::Scope::Scope(CZelDom* document) : document_(document) {
  if (!document_) return;
  if (const CWalkCache* outer = document_->GetWalkCache()) {
    ZELORA_VERIFY(outer->readerGeneration_ == ReaderGenerationOf(document_));
    return;
  }
  std::unique_ptr<CWalkCache> kept = std::move(document_->KeptWalkCache());
  if (!kept)
    kept = std::make_unique<CWalkCache>();
  else if (document_->KeptWalkGeneration() != ChangeGenerationOf(document_) || kept->count_ > kKeptWalkEntries)
    kept->Forget();
  made_ = kept.release();
  if (made_->anyHandlerGeneration_ != ChangeGenerationOf(document_)) made_->anyHandler_ = -1;
  made_->readerGeneration_ = ReaderGenerationOf(document_);
  ++made_->request_;
  document_->SetWalkCache(made_);
}

CWalkCache::Scope::~Scope() {
  if (!made_) return;
  // Nothing changed the page while the cache was in use: else what it answered may not have held.
  ZELORA_VERIFY(made_->readerGeneration_ == ReaderGenerationOf(document_));
  document_->SetWalkCache(nullptr);
  // Kept for the next request, which takes it only if nothing changed the page in between. The model's own
  // writes during this one (its expandos) leave what the cache holds true.
  document_->KeptWalkCache().reset(made_);
  document_->KeptWalkGeneration() = ChangeGenerationOf(document_);
  made_->anyHandlerGeneration_ = document_->KeptWalkGeneration();
}

void CWalkCache::AttributelessElementInserted(CZelDom* document) {
  // Every change of the page moves its change generation on by one: one step since the last request is this
  // element alone.
  CWalkCache* kept = document ? document->KeptWalkCache().get() : nullptr;
  if (kept && kept->anyHandlerGeneration_ + 1 == ChangeGenerationOf(document)) ++kept->anyHandlerGeneration_;
}

uint64_t CWalkCache::ChangeGenerationOf(CZelDom* document) {
  IHTMLDocument2* page = document ? document->GetHTMLDocument() : nullptr;
  return page ? zelora::html::ChangeGeneration(page) : 0;
}

uint64_t CWalkCache::ReaderGenerationOf(CZelDom* document) {
  IHTMLDocument2* page = document ? document->GetHTMLDocument() : nullptr;
  return page ? zelora::html::ReaderGeneration(page) : 0;
}

void CWalkCache::Forget() {
  // The slot table and the first chunks stay for the entries to come (the batches of a collection refill
  // them one after the other); the chunks of a cache that grew long go, so that a long page's cache is not
  // kept whole between collections.
  // Latest first, so that the slots a probe passes on its way to an entry, which hold earlier ones, are still
  // taken when that entry's slot is emptied (a long page's table is much larger than a short batch's entries).
  for (size_t index = count_; index-- > 0;) {
    Entry& entry = EntryAt(index);
    slots_[SlotOf(entry.keep.Get())] = 0;
    if (index < kKeptChunks * kChunk) entry = Entry();
  }
  if (chunks_.size() > kKeptChunks) chunks_.resize(kKeptChunks);
  count_ = 0;
  hrefs_.clear();
  bodyScreen_ = -1;
  anyDisabled_ = -1;
}

size_t CWalkCache::SlotOf(IHTMLDOMNode* node) const {
  // Nodes are objects of at least 16 bytes: the address's low bits say nothing, the multiplication mixes the
  // rest into the top bits.
  const size_t mask = slots_.size() - 1;
  size_t slot = static_cast<size_t>((reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
  while (slots_[slot] != 0 && EntryAt(slots_[slot] - 1).keep.Get() != node) slot = (slot + 1) & mask;
  return slot;
}

void CWalkCache::Grow() {
  std::vector<uint32_t> old(slots_.empty() ? 64 : slots_.size() * 2, 0);
  slots_.swap(old);
  for (size_t index = 0; index < count_; ++index)
    slots_[SlotOf(EntryAt(index).keep.Get())] = static_cast<uint32_t>(index + 1);
}

CWalkCache::Entry& CWalkCache::At(IHTMLDOMNode* node) {
  size_t slot = 0;
  if (!slots_.empty()) {
    slot = SlotOf(node);
    if (slots_[slot] != 0) return EntryAt(slots_[slot] - 1);
  }
  if ((count_ + 1) * 2 > slots_.size()) {
    Grow();
    slot = SlotOf(node);
  }
  if (count_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<Entry[]>(kChunk));
  Entry& entry = EntryAt(count_++);
  entry.keep = node;
  slots_[slot] = static_cast<uint32_t>(count_);
  return entry;
}

const CWalkCache::Entry* CWalkCache::Find(IHTMLDOMNode* node) const {
  if (slots_.empty()) return nullptr;
  const uint32_t index = slots_[SlotOf(node)];
  return index == 0 ? nullptr : &EntryAt(index - 1);
}

long CWalkCache::HandlerMask(IHTMLDOMNode* node) const {
  const Entry* entry = Find(node);
  return entry ? entry->handlers : -1;
}

void CWalkCache::SetHandlerMask(IHTMLDOMNode* node, long mask) {
  if (mask < INT32_MIN || mask > INT32_MAX) return;  // kept in 32 bits
  At(node).handlers = static_cast<int32_t>(mask);
}

long CWalkCache::LevelsMask(IHTMLDOMNode* node, int levels) const {
  if (levels < 1 || levels > kHandlerLevels) return -1;
  const Entry* entry = Find(node);
  if (!entry) return -1;
  if (entry->levels[levels - 1] >= 0) return entry->levels[levels - 1];
  // Fewer levels hold no handler that more levels do not: when more levels hold none, these hold none.
  for (int more = levels; more < kHandlerLevels; ++more)
    if (entry->levels[more] == 0) return 0;
  return -1;
}

void CWalkCache::SetLevelsMask(IHTMLDOMNode* node, int levels, long mask) {
  if (levels < 1 || levels > kHandlerLevels || mask < 0 || mask > INT16_MAX) return;
  At(node).levels[levels - 1] = static_cast<int16_t>(mask);
}

int CWalkCache::Visibility(IHTMLDOMNode* node, bool mediaCheck, bool decided) const {
  const Entry* entry = Find(node);
  return entry ? entry->visible[(mediaCheck ? 2 : 0) + (decided ? 1 : 0)] : -1;
}

void CWalkCache::SetVisibility(IHTMLDOMNode* node, bool mediaCheck, bool decided, bool visible) {
  At(node).visible[(mediaCheck ? 2 : 0) + (decided ? 1 : 0)] = visible ? 1 : 0;
}

int CWalkCache::InsideDisabled(IHTMLDOMNode* node, long tag) const {
  const Entry* entry = Find(node);
  return entry && entry->disabledUpTo == tag ? entry->insideDisabled : -1;
}

void CWalkCache::SetInsideDisabled(IHTMLDOMNode* node, long tag, bool disabled) {
  if (tag < INT32_MIN || tag > INT32_MAX) return;  // kept in 32 bits
  Entry& entry = At(node);
  entry.disabledUpTo = static_cast<int32_t>(tag);
  entry.insideDisabled = disabled ? 1 : 0;
}

bool CWalkCache::LinkHref(IHTMLDOMNode* node, CDaxString* href, bool* present) const {
  const Entry* entry = Find(node);
  if (!entry || entry->hrefPresent < 0) return false;
  *present = entry->hrefPresent == 1;
  *href = hrefs_[static_cast<size_t>(entry->href)];
  return true;
}

void CWalkCache::SetLinkHref(IHTMLDOMNode* node, const CDaxString& href, bool present) {
  Entry& entry = At(node);
  entry.hrefPresent = present ? 1 : 0;
  if (entry.href >= 0) {
    hrefs_[static_cast<size_t>(entry.href)] = href;
  } else {
    entry.href = static_cast<int32_t>(hrefs_.size());
    hrefs_.push_back(href);
  }
}

int CWalkCache::LinkFlags(IHTMLDOMNode* node) const {
  const Entry* entry = Find(node);
  return entry && entry->linkFlagsRequest == request_ ? entry->linkFlags : -1;
}

void CWalkCache::SetLinkFlags(IHTMLDOMNode* node, int flags) {
  Entry& entry = At(node);
  entry.linkFlags = static_cast<signed char>(flags);
  entry.linkFlagsRequest = request_;
}

int CWalkCache::KeptRenderable(IHTMLDOMNode* node) const {
  const Entry* entry = Find(node);
  return entry ? entry->keptRenderable : -1;
}

void CWalkCache::SetKeptRenderable(IHTMLDOMNode* node, bool renderable) {
  At(node).keptRenderable = renderable ? 1 : 0;
}

long CWalkCache::OwnLanguage(IHTMLDOMNode* node) const {
  const Entry* entry = Find(node);
  return entry ? entry->ownLanguage : kLanguageNotKnown;
}

void CWalkCache::SetOwnLanguage(IHTMLDOMNode* node, long language) {
  At(node).ownLanguage = static_cast<int32_t>(language);
}

long CWalkCache::EnteredTag(IHTMLDOMNode* node, bool* ofPage) const {
  const Entry* entry = Find(node);
  if (!entry || entry->enteredTag < 0) return -1;
  *ofPage = entry->ofPage == 1;
  return entry->enteredTag;
}

void CWalkCache::SetEntered(IHTMLDOMNode* node, long language, long tag, bool ofPage) {
  Entry& entry = At(node);
  entry.ownLanguage = static_cast<int32_t>(language);
  if (tag < 0 || tag > 127) return;  // kept in a byte
  entry.enteredTag = static_cast<signed char>(tag);
  entry.ofPage = ofPage ? 1 : 0;
}
