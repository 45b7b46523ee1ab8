#include "PdfMsaaWalker.h"

#include <new>

#include "CharWordReader.h"
#include "ControlReader.h"
#include "TovException.h"

using zelora::com::ComPtr;

namespace {

constexpr const char16_t* kWalkerSource = u"PdfMsaaWalker";

// The VARIANTs that AccessibleChildren fills, cleared however the list ends.
struct VariantArray {
  std::vector<VARIANT> items;
  ~VariantArray() {
    for (VARIANT& item : items) VariantClear(&item);
  }
};

}  // namespace

CPdfMsaaWalker::CPdfMsaaWalker(const CAccessible& current, const CAccessible& root)
    : CMsaaWalker(current, root, /*listItems=*/true) {
  const CAccessible start =
      current.GetChildId() != CHILDID_SELF ? CAccessible(current.GetIAccessible(), CHILDID_SELF) : current;
  ancestors_ = BuildAncestorPath(start, root);
  PlaceInParent(start);
}

CPdfMsaaWalker::~CPdfMsaaWalker() = default;

CWideString CPdfMsaaWalker::TextOf(const CAccessible& object) {
  if (object.GetRole() == ROLE_SYSTEM_TEXT && (object.GetState() & STATE_SYSTEM_READONLY)) return object.GetValue();
  return CControlReader(object).Describe();
}

CPdfMsaaWalker::ChildList CPdfMsaaWalker::GetChildObjects(IAccessible* acc) {
  ChildList list;
  if (!acc) return list;
  long count = 0;
  if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return list;
  if (count > kMaxChildren) throw CTovException(kWalkerSource, 455);
  VariantArray array;
  try {
    array.items.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    throw CTovException(kWalkerSource, 455);
  }
  for (VARIANT& item : array.items) VariantInit(&item);
  LONG obtained = 0;
  const HRESULT hr = AccessibleChildren(acc, 0, count, array.items.data(), &obtained);
  if (FAILED(hr) || obtained < count) throw CTovException(kWalkerSource, 459);
  try {
    for (const VARIANT& item : array.items) {
      if (item.vt != VT_DISPATCH || !item.pdispVal) continue;
      ComPtr<IAccessible> child;
      if (SUCCEEDED(item.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(child.Out()))) && child)
        list.push_back(child);
    }
  } catch (const std::bad_alloc&) {
    throw CTovException(kWalkerSource, 465);
  }
  return list;
}

std::vector<CAccessible> CPdfMsaaWalker::BuildAncestorPath(const CAccessible& object, const CAccessible& root) {
  std::vector<CAccessible> path;
  CAccessible at = object;
  for (int taken = 0; !at.IsSameObject(root);) {
    CAccessible parent = at.GetParent();
    if (parent.IsEmpty()) throw CTovException(kWalkerSource, 292);
    if (++taken >= kDepthLimit) throw CTovException(kWalkerSource, 300);
    // Window objects stand between the document's objects without being part of the document.
    if (parent.GetRole() != ROLE_SYSTEM_WINDOW) path.insert(path.begin(), parent);
    at = parent;
  }
  return path;
}

int CPdfMsaaWalker::IndexIn(const ChildList& list, const CAccessible& object) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (CAccessible(list[i].Get(), CHILDID_SELF).IsSameObject(object)) return static_cast<int>(i);
  }
  return -1;
}

void CPdfMsaaWalker::ResetToRoot() {
  if (!ancestors_.empty()) throw CTovException(kWalkerSource, 134);
  SetCurrentObject(GetRoot());
  index_ = -1;
  children_.clear();
}

void CPdfMsaaWalker::TakeEntry(int index) {
  index_ = index;
  SetCurrentObject(CAccessible(children_[static_cast<std::size_t>(index)].Get(), CHILDID_SELF));
}

void CPdfMsaaWalker::PlaceInParent(const CAccessible& object) {
  if (object.IsSameObject(GetRoot())) {
    ResetToRoot();
    return;
  }
  children_.clear();
  index_ = -1;
  if (ancestors_.empty()) throw CTovException(kWalkerSource, 170);
  ChildList list = GetChildObjects(ancestors_.back().GetIAccessible());
  if (list.empty()) throw CTovException(kWalkerSource, 170);
  int index = IndexIn(list, object);
  if (index < 0) {
    // The object may sit below a window object that the ancestor path leaves out: look through those. The
    // window object found becomes the parent on the stack, so that document order goes on after it.
    for (const auto& entry : ChildList(list)) {
      CAccessible window(entry.Get(), CHILDID_SELF);
      if (window.GetRole() != ROLE_SYSTEM_WINDOW) continue;
      ChildList inner = GetChildObjects(entry.Get());
      index = IndexIn(inner, object);
      if (index >= 0) {
        ancestors_.push_back(window);
        list = std::move(inner);
        break;
      }
    }
  }
  if (index < 0) throw CTovException(kWalkerSource, 179);
  children_ = std::move(list);
  TakeEntry(index);
}

bool CPdfMsaaWalker::MoveIntoChildren(bool last) {
  ChildList list = GetChildObjects(GetIAccessible());
  if (list.empty()) return false;
  ancestors_.push_back(static_cast<const CAccessible&>(*this));
  children_ = std::move(list);
  TakeEntry(last ? static_cast<int>(children_.size()) - 1 : 0);
  return true;
}

bool CPdfMsaaWalker::MoveFirstChild() { return MoveIntoChildren(/*last=*/false); }

bool CPdfMsaaWalker::MoveLastChild() { return MoveIntoChildren(/*last=*/true); }

bool CPdfMsaaWalker::MoveNextSibling() {
  if (IsAtRoot()) return false;
  if (children_.empty()) throw CTovException(kWalkerSource, 346);
  if (index_ + 1 >= static_cast<int>(children_.size())) return false;
  TakeEntry(index_ + 1);
  return true;
}

bool CPdfMsaaWalker::MovePreviousSibling() {
  if (IsAtRoot()) return false;
  if (children_.empty()) throw CTovException(kWalkerSource, 346);
  if (index_ - 1 < 0) return false;
  TakeEntry(index_ - 1);
  return true;
}

bool CPdfMsaaWalker::MoveToParent() {
  if (IsAtRoot() || ancestors_.empty()) return false;
  CAccessible parent = ancestors_.back();
  ancestors_.pop_back();
  PlaceInParent(parent);
  return true;
}

bool CPdfMsaaWalker::IsAtRoot() { return IsSameObject(GetRoot()); }

bool CPdfMsaaWalker::FindReadable(long direction) {
  const CAccessible start(*this);
  for (int left = kSearchLimit;;) {
    const bool moved = direction == NAVDIR_PREVIOUS ? MovePrevious() : MoveNext();
    if (!moved) return false;
    if (IsDifferentFrom(start) && !CCharWordReader(TextOf(*this)).IsBlank()) return true;
    // The last step may still find one; only a last step that found nothing runs into the bound.
    if (--left == 0) throw CTovException(kWalkerSource, 430);
  }
}

bool CPdfMsaaWalker::MoveToFirstReadable() {
  ancestors_.clear();
  ResetToRoot();
  return CMsaaWalker::MoveToFirstReadable();
}

bool CPdfMsaaWalker::MoveToLastReadable() {
  ancestors_.clear();
  ResetToRoot();
  return CMsaaWalker::MoveToLastReadable();
}
