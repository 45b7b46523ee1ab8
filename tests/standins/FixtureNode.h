// The objects of the desktop stand-ins: a tree of nodes with fixed names, roles (a number, or a string such
// as "Page"), states, values and descriptions, and simple elements, reached by navigation among siblings and to
// first and last children. A node may give its children only by enumeration (AccessibleChildren), as some
// viewers do, refusing get_accChild and accNavigate.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/ptr.h"
#include "msaa/objectbase.h"

namespace zelora::desktop {

struct NodeSpec {
  std::u16string name;
  LONG role = ROLE_SYSTEM_CLIENT;
  std::u16string roleText;  // when not empty, the role is this string
  LONG state = 0;
  std::u16string value;
  bool hasValue = false;
  std::u16string description;
  RECT location{};
};

class FixtureNode : public msaa::AccessibleBase {
 public:
  FixtureNode(HWND hwnd, NodeSpec props, bool enumerateOnly = false);

  // Adds an object child (returned) or a simple element; a child's id is its position among all children + 1.
  FixtureNode* AddChild(NodeSpec props, bool enumerateOnly = false);
  void AddElement(NodeSpec props);
  // The parent this node names (none for the root; a window-role object may stand above it).
  void SetParent(IAccessible* parent) { parent_ = parent; }
  NodeSpec& Spec() { return props_; }
  // This node's own properties (CHILDID_SELF) or a simple element's, to change them; null for another id.
  NodeSpec* Props(LONG child) { return const_cast<NodeSpec*>(Item(child)); }
  // Gives an object (child CHILDID_SELF) or a simple element of a node below this one a number of this node,
  // above its own children, by which this node answers for it as for its own children: events name objects
  // so. Answers the number.
  LONG Publish(FixtureNode* owner, LONG child);
  // Locations are given relative to the top-left corner of the node's window (this node and the nodes added
  // below it afterwards), so that they follow the window when it moves.
  void LocateInWindow() { inWindow_ = true; }

  // What accSelect and accDoDefaultAction do; without them the defaults answer.
  std::function<HRESULT(FixtureNode* node, long flags, LONG child)> onSelect;
  std::function<HRESULT(FixtureNode* node, LONG child)> onDefaultAction;

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT QueryExtraInterface(REFIID iid, void** ppv) override;

 protected:
  LONG Role() override { return props_.role; }

 private:
  const NodeSpec* Item(LONG child) const;
  std::vector<com::ComVariant> Items();

  NodeSpec props_;
  bool enumerateOnly_;
  bool inWindow_ = false;
  std::map<LONG, std::pair<FixtureNode*, LONG>> published_;  // number -> (node below, its child id)
  IAccessible* parent_ = nullptr;  // not held: parents outlive their children here
  struct Entry {
    com::ComPtr<FixtureNode> object;  // null for a simple element
    NodeSpec element;
  };
  std::vector<Entry> children_;
};

}  // namespace zelora::desktop
