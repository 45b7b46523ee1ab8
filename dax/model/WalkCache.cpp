#include "dax/model/WalkCache.h"

#include "dax/document/ZelDom.h"

CWalkCache::Scope::Scope(CZelDom* document) : document_(document) {
  if (!document_ || document_->GetWalkCache()) return;
  made_ = new CWalkCache;
  document_->SetWalkCache(made_);
}

CWalkCache::Scope::~Scope() {
  if (!made_) return;
  document_->SetWalkCache(nullptr);
  delete made_;
}

CWalkCache::Entry& CWalkCache::At(IHTMLDOMNode* node) {
  Entry& entry = entries_[node];
  if (!entry.keep) entry.keep = node;
  return entry;
}

const CWalkCache::Entry* CWalkCache::Find(IHTMLDOMNode* node) const {
  auto it = entries_.find(node);
  return it == entries_.end() ? nullptr : &it->second;
}

long CWalkCache::HandlerMask(IHTMLDOMNode* node) const {
  const Entry* entry = Find(node);
  return entry ? entry->handlers : -1;
}

void CWalkCache::SetHandlerMask(IHTMLDOMNode* node, long mask) { At(node).handlers = mask; }

long CWalkCache::FiveLevelMask(IHTMLDOMNode* node) const {
  const Entry* entry = Find(node);
  return entry ? entry->fiveLevels : -1;
}

void CWalkCache::SetFiveLevelMask(IHTMLDOMNode* node, long mask) { At(node).fiveLevels = mask; }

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
  Entry& entry = At(node);
  entry.disabledUpTo = tag;
  entry.insideDisabled = disabled ? 1 : 0;
}
