// The objects of the desktop stand-ins.
#include "FixtureNode.h"

#include "com/enum.h"

namespace zelora::desktop {

FixtureNode::FixtureNode(HWND hwnd, NodeSpec props, bool enumerateOnly)
    : AccessibleBase(hwnd), props_(std::move(props)), enumerateOnly_(enumerateOnly) {}

FixtureNode* FixtureNode::AddChild(NodeSpec props, bool enumerateOnly) {
  auto node = com::Make<FixtureNode>(hwnd_, std::move(props), enumerateOnly);
  node->SetParent(this);
  node->inWindow_ = inWindow_;
  children_.push_back(Entry{node, {}});
  return node.Get();
}

void FixtureNode::AddElement(NodeSpec props) { children_.push_back(Entry{nullptr, std::move(props)}); }

LONG FixtureNode::Publish(FixtureNode* owner, LONG child) {
  if (child == CHILDID_SELF) {
    for (size_t i = 0; i < children_.size(); ++i) {
      if (children_[i].object.Get() == owner) return static_cast<LONG>(i + 1);
    }
  }
  for (const auto& [id, entry] : published_) {
    if (entry.first == owner && entry.second == child) return id;
  }
  const LONG id = static_cast<LONG>(children_.size() + published_.size()) + 1;
  published_[id] = {owner, child};
  return id;
}

const NodeSpec* FixtureNode::Item(LONG child) const {
  if (child == CHILDID_SELF) return &props_;
  if (auto it = published_.find(child); it != published_.end()) {
    return it->second.second == CHILDID_SELF ? nullptr : it->second.first->Item(it->second.second);
  }
  if (child < 1 || static_cast<size_t>(child) > children_.size()) return nullptr;
  const Entry& e = children_[static_cast<size_t>(child) - 1];
  return e.object ? nullptr : &e.element;
}

std::vector<com::ComVariant> FixtureNode::Items() {
  std::vector<com::ComVariant> items;
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].object) {
      items.emplace_back(static_cast<IDispatch*>(static_cast<IAccessible*>(children_[i].object.Get())));
    } else {
      items.emplace_back(static_cast<LONG>(i + 1));
    }
  }
  return items;
}

HRESULT FixtureNode::QueryExtraInterface(REFIID iid, void** ppv) {
  if (iid == IID_IEnumVARIANT) {
    return com::CreateVariantEnumerator(Items(), reinterpret_cast<IEnumVARIANT**>(ppv));
  }
  return AccessibleBase::QueryExtraInterface(iid, ppv);
}

HRESULT FixtureNode::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = parent_;
  if (!parent_) return S_FALSE;
  parent_->AddRef();
  return S_OK;
}

HRESULT FixtureNode::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(children_.size());
  return S_OK;
}

HRESULT FixtureNode::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!msaa::ReadChild(child, &id)) return E_INVALIDARG;
  if (auto it = published_.find(id); it != published_.end()) {
    if (it->second.second != CHILDID_SELF) return S_FALSE;
    *out = static_cast<IAccessible*>(it->second.first);
    (*out)->AddRef();
    return S_OK;
  }
  if (id < 1 || static_cast<size_t>(id) > children_.size()) return E_INVALIDARG;
  if (enumerateOnly_) return E_NOTIMPL;
  const Entry& e = children_[static_cast<size_t>(id) - 1];
  if (!e.object) return S_FALSE;
  *out = static_cast<IAccessible*>(e.object.Get());
  (*out)->AddRef();
  return S_OK;
}

HRESULT FixtureNode::get_accName(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  const NodeSpec* s = msaa::ReadChild(child, &id) ? Item(id) : nullptr;
  return s ? msaa::ReturnText(s->name, out) : E_INVALIDARG;
}

HRESULT FixtureNode::get_accValue(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  const NodeSpec* s = msaa::ReadChild(child, &id) ? Item(id) : nullptr;
  if (!s) return E_INVALIDARG;
  return s->hasValue ? msaa::ReturnText(s->value, out) : S_FALSE;
}

HRESULT FixtureNode::get_accDescription(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  const NodeSpec* s = msaa::ReadChild(child, &id) ? Item(id) : nullptr;
  if (!s) return E_INVALIDARG;
  return s->description.empty() ? S_FALSE : msaa::ReturnText(s->description, out);
}

HRESULT FixtureNode::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  const NodeSpec* s = msaa::ReadChild(child, &id) ? Item(id) : nullptr;
  if (!s) return E_INVALIDARG;
  if (!s->roleText.empty()) {
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocStringLen(s->roleText.data(), static_cast<UINT>(s->roleText.size()));
    return out->bstrVal ? S_OK : E_OUTOFMEMORY;
  }
  out->vt = VT_I4;
  out->lVal = s->role;
  return S_OK;
}

HRESULT FixtureNode::get_accState(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  const NodeSpec* s = msaa::ReadChild(child, &id) ? Item(id) : nullptr;
  if (!s) return E_INVALIDARG;
  out->vt = VT_I4;
  out->lVal = s->state;
  return S_OK;
}

HRESULT FixtureNode::accLocation(long* x, long* y, long* w, long* h, VARIANT child) {
  if (!x || !y || !w || !h) return E_POINTER;
  LONG id;
  const NodeSpec* s = msaa::ReadChild(child, &id) ? Item(id) : nullptr;
  if (!s) return E_INVALIDARG;
  RECT window{};
  if (inWindow_) GetWindowRect(hwnd_, &window);
  *x = s->location.left + window.left;
  *y = s->location.top + window.top;
  *w = s->location.right - s->location.left;
  *h = s->location.bottom - s->location.top;
  return S_OK;
}

HRESULT FixtureNode::accNavigate(long dir, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (enumerateOnly_) return E_NOTIMPL;
  LONG id = CHILDID_SELF;
  if (!msaa::ReadChild(start, &id)) return E_INVALIDARG;
  // Among a node's children in their order: the first or last child of the node, or the sibling of a child.
  const std::vector<Entry>* list = &children_;
  long at = -1;
  if (id == CHILDID_SELF && (dir == NAVDIR_FIRSTCHILD || dir == NAVDIR_LASTCHILD)) {
    at = dir == NAVDIR_FIRSTCHILD ? 0 : static_cast<long>(children_.size()) - 1;
  } else if (dir == NAVDIR_NEXT || dir == NAVDIR_PREVIOUS) {
    const long step = dir == NAVDIR_NEXT ? 1 : -1;
    if (id != CHILDID_SELF) {
      if (id < 1 || static_cast<size_t>(id) > children_.size()) return E_INVALIDARG;
      at = id - 1 + step;
    } else if (auto* parent = dynamic_cast<FixtureNode*>(parent_)) {
      list = &parent->children_;
      for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].object.Get() == this) at = static_cast<long>(i) + step;
      }
    }
  } else {
    return AccessibleBase::accNavigate(dir, start, out);
  }
  if (at < 0 || static_cast<size_t>(at) >= list->size()) return S_FALSE;
  const Entry& entry = (*list)[static_cast<size_t>(at)];
  if (entry.object) {
    out->vt = VT_DISPATCH;
    out->pdispVal = static_cast<IAccessible*>(entry.object.Get());
    out->pdispVal->AddRef();
  } else {
    out->vt = VT_I4;
    out->lVal = at + 1;
  }
  return S_OK;
}

// A published number is passed on to the node it stands for, so the handlers see one node and child id.
HRESULT FixtureNode::accSelect(long flags, VARIANT child) {
  LONG id;
  if (!msaa::ReadChild(child, &id)) return E_INVALIDARG;
  if (auto it = published_.find(id); it != published_.end()) {
    return it->second.first->accSelect(flags, com::ComVariant(it->second.second));
  }
  if (!Item(id) && !(id >= 1 && static_cast<size_t>(id) <= children_.size())) return E_INVALIDARG;
  return onSelect ? onSelect(this, flags, id) : AccessibleBase::accSelect(flags, child);
}

HRESULT FixtureNode::accDoDefaultAction(VARIANT child) {
  LONG id;
  if (!msaa::ReadChild(child, &id)) return E_INVALIDARG;
  if (auto it = published_.find(id); it != published_.end()) {
    return it->second.first->accDoDefaultAction(com::ComVariant(it->second.second));
  }
  if (!Item(id)) return E_INVALIDARG;
  return onDefaultAction ? onDefaultAction(this, id) : AccessibleBase::accDoDefaultAction(child);
}

}  // namespace zelora::desktop
