#include "MsaaWalker.h"

#include "ControlReader.h"
#include "TovException.h"
#include "com/ptr.h"
#include "win/user.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

constexpr const char16_t* kSource = u"MsaaWalker";

// The track bar's class (also with its width suffix): its push buttons are the thumb and the page areas.
bool IsTrackBarClass(const CWideString& name) { return name.view().substr(0, 15) == u"msctls_trackbar"; }

}  // namespace

CMsaaWalker::CMsaaWalker(const CAccessible& object, bool listItems)
    : CAccessible(object),
      root_(object.GetHwnd() ? CAccessible(GetAncestor(object.GetHwnd(), GA_ROOT)) : CAccessible()),
      listItems_(listItems) {}

CMsaaWalker::CMsaaWalker(const CAccessible& current, const CAccessible& root, bool listItems)
    : CAccessible(current), root_(root), listItems_(listItems) {}

CMsaaWalker::~CMsaaWalker() = default;

bool CMsaaWalker::Navigate(long direction) {
  IAccessible* acc = GetIAccessible();
  if (!acc) return false;
  ComVariant end;
  if (FAILED(acc->accNavigate(direction, ComVariant(GetChildId()), &end))) return false;
  if (end.vt == VT_I4) {
    SetCurrentObject(CAccessible(acc, end.lVal));
    return true;
  }
  if (end.vt == VT_DISPATCH && end.pdispVal) {
    ComPtr<IAccessible> object;
    if (FAILED(end.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(object.Out()))) || !object)
      return false;
    SetCurrentObject(CAccessible(object.Get(), CHILDID_SELF));
    return true;
  }
  return false;
}

bool CMsaaWalker::MoveFirstChild() { return Navigate(NAVDIR_FIRSTCHILD); }
bool CMsaaWalker::MoveLastChild() { return Navigate(NAVDIR_LASTCHILD); }
bool CMsaaWalker::MoveNextSibling() { return Navigate(NAVDIR_NEXT); }
bool CMsaaWalker::MovePreviousSibling() { return Navigate(NAVDIR_PREVIOUS); }

bool CMsaaWalker::MoveToParent() {
  if (!GetIAccessible() || IsAtRoot()) return false;
  // A simple element's parent is its containing object; GetParent asks the object otherwise.
  CAccessible parent = GetParent();
  if (parent.IsEmpty()) return false;
  SetCurrentObject(parent);
  return true;
}

bool CMsaaWalker::IsAtRoot() { return IsSameObject(root_); }

bool CMsaaWalker::MoveToShownSibling(long direction) {
  for (int left = kSiblingLimit;;) {
    if (--left == 0) throw CTovException(kSource, 172);
    bool moved = direction == NAVDIR_PREVIOUS ? MovePreviousSibling() : MoveNextSibling();
    if (!moved) return false;
    if (IsShown()) return true;
  }
}

bool CMsaaWalker::MoveNext() {
  if (MoveFirstChild()) return true;
  for (int level = 1;; ++level) {
    if (level >= kDepthLimit) throw CTovException(kSource, 206);
    if (MoveNextSibling()) return true;
    if (!MoveToParent() || IsAtRoot()) return false;
  }
}

bool CMsaaWalker::MovePrevious() {
  if (!MovePreviousSibling()) return MoveToParent() && !IsAtRoot();
  for (int descents = 0; MoveLastChild();) {
    if (++descents >= kDepthLimit - 1) throw CTovException(kSource, 260);
  }
  return true;
}

bool CMsaaWalker::MoveNextShown() {
  if (IsShown() && MoveFirstChild()) {
    if (IsShown() || MoveToShownSibling(NAVDIR_NEXT)) return true;
    if (!MoveToParent()) throw CTovException(kSource, 220);
  }
  for (int level = 1;; ++level) {
    if (level >= kDepthLimit) throw CTovException(kSource, 233);
    if (MoveToShownSibling(NAVDIR_NEXT)) return true;
    if (!MoveToParent() || IsAtRoot()) return false;
  }
}

bool CMsaaWalker::MovePreviousShown() {
  if (!MoveToShownSibling(NAVDIR_PREVIOUS)) return MoveToParent() && !IsAtRoot();
  for (int descents = 0; MoveLastChild();) {
    if (++descents >= kDepthLimit - 1) throw CTovException(kSource, 283);
    if (!IsShown()) break;
  }
  return true;
}

bool CMsaaWalker::IsReadable() {
  if (!GetIAccessible()) return false;
  const long role = GetRole();
  if (role == ROLE_SYSTEM_WINDOW) return false;
  if (role == ROLE_SYSTEM_LISTITEM && !listItems_) return false;
  if (!IsShown() || IsComboBoxPart()) return false;
  const bool editable = role == ROLE_SYSTEM_TEXT && (GetState() & STATE_SYSTEM_READONLY) == 0;
  const bool readsWithoutText = editable || role == ROLE_SYSTEM_ROW || role == ROLE_SYSTEM_COMBOBOX ||
                                role == ROLE_SYSTEM_PUSHBUTTON;
  if (!readsWithoutText && GetName().IsEmpty() && GetValue().IsEmpty() && GetDescription().IsEmpty()) return false;
  return !(role == ROLE_SYSTEM_PUSHBUTTON && IsTrackBarClass(GetClassName()));
}

bool CMsaaWalker::FindReadable(long direction) {
  const CAccessible start(*this);
  for (int left = kStepLimit;;) {
    bool moved = direction == NAVDIR_PREVIOUS ? MovePreviousShown() : MoveNextShown();
    if (!moved) return false;
    if (IsReadable() && IsDifferentFrom(start) && !CControlReader(*this).Describe().IsEmpty()) return true;
    // The last step may still find one; only a last step that found nothing runs into the bound.
    if (--left == 0) throw CTovException(kSource, 345);
  }
}

bool CMsaaWalker::MoveToFirstReadable() {
  SetCurrentObject(root_);
  if (IsEmpty()) return false;
  return IsReadable() || FindReadable(NAVDIR_NEXT);
}

bool CMsaaWalker::MoveToLastReadable() {
  SetCurrentObject(root_);
  if (IsEmpty()) return false;
  for (int descents = 0; descents < kDepthLimit - 1 && MoveLastChild(); ++descents) {
  }
  return IsReadable() || FindReadable(NAVDIR_PREVIOUS);
}

void CMsaaWalker::SetFlags(bool listItems) { listItems_ = listItems; }

namespace {

// Shared loop of the searches by role: `step` until the role matches, a step fails or `limit` steps were made;
// a match counts only when it is shown and has something to say.
template <class Step>
bool FindByRole(CMsaaWalker& walker, long role, int limit, Step step) {
  for (int moves = 0; moves < limit; ++moves) {
    if (!step()) return false;
    if (walker.GetRole() == role) return walker.IsShown() && !CControlReader(walker).Describe().IsEmpty();
  }
  return false;
}

}  // namespace

bool CMsaaWalker::FindAncestorByRole(long role) {
  return FindByRole(*this, role, kDepthLimit, [this] { return MoveToParent(); });
}

bool CMsaaWalker::FindPreviousByRole(long role) {
  return FindByRole(*this, role, kStepLimit, [this] { return MovePreviousShown(); });
}
