// A tree of configurable accessible objects for the walker and control reader tests: each node has its texts,
// role, state and place, navigates to its children and siblings and knows its parent.
#pragma once

#include <string>
#include <vector>

#include "com/object.h"
#include "com/ptr.h"
#include "msaa/objectbase.h"

namespace hooktest {

class TreeNode : public zelora::msaa::AccessibleBase {
 public:
  TreeNode(HWND hwnd, std::u16string name, LONG role, LONG state = 0)
      : AccessibleBase(hwnd), name_(std::move(name)), role_(role), state_(state) {
    static long next = 0;
    // A place of its own, so that no two nodes pass for the same object.
    long n = ++next;
    where_ = RECT{static_cast<LONG>(n % 500), static_cast<LONG>(n / 500), static_cast<LONG>(n % 500 + 1),
                  static_cast<LONG>(n / 500 + 1)};
  }

  // Adds a child and answers it.
  TreeNode* Add(std::u16string name, LONG role, LONG state = 0, HWND hwnd = nullptr) {
    children_.push_back(zelora::com::Make<TreeNode>(hwnd ? hwnd : hwnd_, std::move(name), role, state));
    children_.back()->parent_ = this;
    return children_.back().Get();
  }
  // A chain of `depth` nested children; answers the deepest.
  TreeNode* AddChain(int depth, LONG role = ROLE_SYSTEM_GROUPING) {
    TreeNode* node = this;
    for (int i = 0; i < depth; ++i) node = node->Add(u"", role);
    return node;
  }

  std::u16string value;
  std::u16string description;
  std::u16string shortcut;
  // Simple elements (child ids 1 to n) named by these texts; they navigate among themselves.
  std::vector<std::u16string> items;
  // The object get_accSelection answers (none: S_FALSE).
  TreeNode* selected = nullptr;

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    LONG id = CHILDID_SELF;
    zelora::msaa::ReadChild(child, &id);
    if (id > 0 && static_cast<size_t>(id) <= items.size()) return zelora::msaa::ReturnText(items[id - 1], out);
    return zelora::msaa::ReturnText(name_, out);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    VariantInit(out);
    if (!selected) return S_FALSE;
    zelora::msaa::ReturnObject(selected, out);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* out) override { return zelora::msaa::ReturnText(value, out); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override {
    return zelora::msaa::ReturnText(description, out);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override {
    return zelora::msaa::ReturnText(shortcut, out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT* out) override {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = role_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT* out) override {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT) override {
    *x = where_.left;
    *y = where_.top;
    *w = where_.right - where_.left;
    *h = where_.bottom - where_.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    *count = static_cast<long>(children_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    *out = parent_;
    if (parent_) parent_->AddRef();
    return parent_ ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
    VariantInit(out);
    LONG id = CHILDID_SELF;
    zelora::msaa::ReadChild(start, &id);
    if (!items.empty() && (id != CHILDID_SELF || dir == NAVDIR_FIRSTCHILD || dir == NAVDIR_LASTCHILD)) {
      LONG to = zelora::msaa::NavigateAmongChildren(dir, id, static_cast<LONG>(items.size()));
      if (!to) return S_FALSE;
      out->vt = VT_I4;
      out->lVal = to;
      return S_OK;
    }
    TreeNode* to = nullptr;
    if (dir == NAVDIR_FIRSTCHILD && !children_.empty()) to = children_.front().Get();
    if (dir == NAVDIR_LASTCHILD && !children_.empty()) to = children_.back().Get();
    if ((dir == NAVDIR_NEXT || dir == NAVDIR_PREVIOUS) && parent_) {
      auto& siblings = parent_->children_;
      for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].Get() != this) continue;
        if (dir == NAVDIR_NEXT && i + 1 < siblings.size()) to = siblings[i + 1].Get();
        if (dir == NAVDIR_PREVIOUS && i > 0) to = siblings[i - 1].Get();
      }
    }
    if (!to) return S_FALSE;
    zelora::msaa::ReturnObject(to, out);
    return S_OK;
  }

  // Focus requests (accSelect with SELFLAG_TAKEFOCUS) and default actions this node was asked for.
  int focusRequests = 0;
  int actions = 0;
  HRESULT actionResult = S_OK;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT) override {
    if (flags & SELFLAG_TAKEFOCUS) ++focusRequests;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override {
    ++actions;
    return actionResult;
  }

  const std::u16string& Label() const { return name_; }
  void Place(RECT where) { where_ = where; }
  void SetState(LONG state) { state_ = state; }

 protected:
  LONG Role() override { return role_; }

 private:
  std::u16string name_;
  LONG role_;
  LONG state_;
  RECT where_;
  TreeNode* parent_ = nullptr;
  std::vector<zelora::com::ComPtr<TreeNode>> children_;
};

}  // namespace hooktest
