// The browser core's documents: whether there are any, the current frame and the moves between frames, and
// each document's model as the core's operations reach it.
#include "dax/com/Collector.h"

#include <memory>
#include <mutex>
#include <utility>

#include "dax/com/BrowserEventSink.h"
#include "dax/document/ZelDom.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

bool CCollector::HasDocuments() const {
  if (doms_.empty()) return false;
  return browser_ ? sink_ && sink_->IsPageComplete() : true;
}

bool CCollector::CanStep(const CWorkItem* item) const { return !item->NeedsDocuments() || HasDocuments(); }

long CCollector::DestroyDocuments() {
  Abort();
  // Work still held can never step again; it goes before the models it points into (not while it steps).
  if (!stepping_) {
    bool abort = false;
    delete TakePending(&abort);
    if (abort) {
      std::lock_guard<std::mutex> hold(lock_);
      pendingAbort_ = true;  // the next Run clears busy
    }
    delete std::exchange(running_, nullptr);
  }
  if (pendingSubmit_.View().empty()) submissionPending_ = false;
  // While a step runs, its item may still use the models: they go when the step has returned.
  doomed_.insert(doomed_.end(), doms_.rbegin(), doms_.rend());
  doomedDocuments_.insert(doomedDocuments_.end(), documents_.rbegin(), documents_.rend());
  doms_.clear();
  documents_.clear();
  if (!stepping_) DeleteDoomed();
  frameSet_ = false;
  currentFrame_ = 0;
  pageAddress_ = CDaxString();
  markSet_ = false;
  return 0;
}

bool CCollector::AddDocument(IHTMLDocument2* document) {
  if (!document) return false;
  CFrameRecord record;
  record.document = document;
  try {
    auto dom = std::make_unique<CZelDom>(record, static_cast<long>(doms_.size()), this, settings_);
    documents_.push_back(document);
    document->AddRef();
    doms_.push_back(dom.release());
    return true;
  } catch (const CDomException&) {
    return false;
  }
}

long CCollector::GetCurrentDocument(CZelDom*& dom) const {
  dom = nullptr;
  if (!HasDocuments() || currentFrame_ < 0 || currentFrame_ >= GetNumberOfDocuments()) return DAXERR_NoDocument;
  dom = doms_[static_cast<size_t>(currentFrame_)];
  return 0;
}

CZelDom* CCollector::GetDocument(long index) const {
  return index >= 0 && index < GetNumberOfDocuments() ? doms_[static_cast<size_t>(index)] : nullptr;
}

CZelDom* CCollector::FindDocument(IHTMLDocument2* document) {
  if (!document) return nullptr;
  for (size_t i = 0; i < documents_.size(); ++i)
    if (documents_[i] == document) return doms_[i];
  ComPtr<IUnknown> identity;
  if (FAILED(document->QueryInterface(IID_IUnknown, identity.OutVoid()))) return nullptr;
  for (size_t i = 0; i < documents_.size(); ++i)
    if (ComPtr<IUnknown>(documents_[i]).IsSameObject(identity.Get())) return doms_[i];
  return nullptr;
}

long CCollector::ValidateFrame(long index) const {
  if (!HasDocuments()) return DAXERR_NoDocument;
  if (index < 0 || index >= GetNumberOfDocuments()) return DAXERR_BadFrameNumber;
  return 0;
}

long CCollector::SetCurrentFrame(long index) {
  if (long code = ValidateFrame(index)) return code;
  if (index != currentFrame_) {
    markSet_ = false;
    currentFrame_ = index;
  }
  return 0;
}

long CCollector::NextFrame(long direction) {
  long index = currentFrame_;
  if (direction == DAXNAV_NEXT)
    ++index;
  else if (direction == DAXNAV_PREVIOUS)
    --index;
  else
    return DAXERR_Internal_Fail;
  if (index < 0) index = GetNumberOfDocuments() - 1;
  if (index >= GetNumberOfDocuments()) index = 0;
  return SetCurrentFrame(index);
}

long CCollector::SetCurrentFrameByName(const CDaxString& target) {
  if (!HasDocuments()) return DAXERR_NoDocument;
  for (size_t i = 0; i < documents_.size(); ++i) {
    ComPtr<IHTMLWindow2> window;
    ComBstr name;
    if (FAILED(documents_[i]->get_parentWindow(window.Out())) || !window || FAILED(window->get_name(name.Out())))
      continue;
    if (name.View() == target.View()) return SetCurrentFrame(static_cast<long>(i));
  }
  return 0;
}
