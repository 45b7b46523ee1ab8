// CNodeOrdinal: a position turned into two numbers that survive page reloads and compare cheaply: the
// sourceIndex of the nearest element start at or before the position, and the number of walker steps from
// there to the position (every line of PRE or XMP text is a step). An ordinal turns back into exactly the
// position it came from (ToSelector), orders positions (by index, then count), and gives the position's
// percentage in the document for where-am-I. Two sentinels stand before and after every position.
//
// COM identity: QueryInterface answers the ordinal's private identifier. The ordinal is reference counted from
// 0: an ordinal made with new that is handed to the COM layer lives while it is referenced (its dispatch face
// holds one reference) and the last Release deletes it; an ordinal that is a value (on the stack, in a
// container) is never handed out. The ordinal keeps its face without a reference.
#pragma once

#include "com/com.h"
#include "dax/model/NodeSelector.h"

class CNodeOrdinal : public IUnknown {
 public:
  // The sentinels are the ends of the 32-bit range the face reports.
  static constexpr long kBefore = -0x7FFFFFFFL - 1;
  static constexpr long kAfter = 0x7FFFFFFFL;

  // Throws CDomException (file and line) when the anchor is no element or its index cannot be read.
  explicit CNodeOrdinal(const CNodeSelector& position);
  // A sentinel: after every position when `last`, else before every position.
  explicit CNodeOrdinal(bool last);
  CNodeOrdinal(const CNodeOrdinal& other) : IUnknown(), index_(other.index_), count_(other.count_), isSentinel_(other.isSentinel_) {}
  CNodeOrdinal& operator=(const CNodeOrdinal& other) {
    index_ = other.index_;
    count_ = other.count_;
    isSentinel_ = other.isSentinel_;
    return *this;
  }
  virtual ~CNodeOrdinal() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount_; }
  ULONG STDMETHODCALLTYPE Release() override;

  long GetIndex() const { return index_; }
  long GetCount() const { return count_; }
  bool IsSentinel() const { return isSentinel_; }
  // Moves the ordinal's element index by `by` (an element was inserted before it); sentinels stay.
  void ShiftIndex(long by) {
    if (!isSentinel_) index_ += by;
  }
  // -1, 0 or 1 as this ordinal orders before, with or after the other.
  int Compare(const CNodeOrdinal& other) const;

  // Places the selector (its document is used) at the ordinal's position; false (selector unchanged) when
  // the anchor element is gone or the steps run out.
  bool ToSelector(CNodeSelector& selector) const;
  // The position's place in the document from 1 (first renderable position) to 100 (last); -1 for a
  // sentinel or a missing anchor.
  double GetPercent(CZelDom* document) const;
  // The face (a new reference for the caller), made on the first call; it holds a reference on this ordinal.
  IDispatch* GetDispatch();
  // The face forgets itself when it goes (called by the face when it lets this ordinal go).
  void ForgetDispatch(IDispatch* face) {
    if (dispatch_ == face) dispatch_ = nullptr;
  }

 private:
  // A walker at the start of the anchor element, in the document; false when it cannot be found.
  bool PlaceAtAnchor(CZelDom* document, class CZelTreeWalker& walker) const;

  long index_ = 0;
  long count_ = 0;
  bool isSentinel_ = false;
  ULONG refCount_ = 0;
  IDispatch* dispatch_ = nullptr;
};
