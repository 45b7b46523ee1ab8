// CNodeSelector: the component's position in a page. One DOM node of one document, seen at its start or at its
// end, with a character offset inside a PRE/XMP text line (-1 everywhere else), and the tags and effective
// languages of all the position's ancestors so that ancestor questions need no DOM walk.
//
// A selector is a value (copied freely) and also a reference-counted object with a private interface
// identifier, so that the COM layer can wrap it (GetDispatch makes its CoDaxNodeSelector face). The count
// starts at 0; only a selector made with new may be handed to the COM layer (the face holds a reference on it
// until its own final release, and the last Release deletes the selector).
//
// The questions on the tag alone (heading, form element, interactive element, render class) are free
// functions in TagQuestions.h. Attribute, style and highlight operations are at
// the end of the class. Used only on the thread that owns the browser objects.
#pragma once

#include <cstdint>

#include "com/com.h"
#include "com/ptr.h"
#include "dax/com/OrvDaxLib.h"
#include "dax/model/AncestorStack.h"
#include "dax/model/DaxString.h"
#include "html/dom.h"

class CZelDom;
class CNodeProxy;

// Tag numbers the component adds after the type library's DAX_ORVZELBR.
enum DaxInternalTag : long {
  DAX_RUBY = 96,
  DAX_RB = 97,
  DAX_RBC = 98,
  DAX_RT = 99,
  DAX_RTC = 100,
  DAX_RP = 101,
  DAX_ABBR_END = 102,  // "/ABBR": kept in the tables; the DOM never makes such a node
  DAX_TAG_COUNT = 103,
};

class CNodeSelector : public IUnknown {
 public:
  CNodeSelector();
  CNodeSelector(CZelDom* document, IHTMLDOMNode* node, bool atEnd = false, long offset = -1);
  CNodeSelector(const CNodeSelector& other);
  CNodeSelector& operator=(const CNodeSelector& other);
  virtual ~CNodeSelector();

  // COM identity: IUnknown and the selector's private identifier.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  virtual HRESULT InternalQueryInterface(REFIID iid, void** ppv);
  // The dispatch face, made on the first call; a new reference for the caller (null when it cannot be made).
  virtual IDispatch* GetDispatch();
  // The face forgets itself when it goes (called by the face's final release).
  void ForgetDispatch() { dispatch_ = nullptr; }

  // ---- Position ----
  CZelDom* GetDocument() const { return document_; }
  IHTMLDOMNode* GetNode() const { return node_; }
  bool IsAtEnd() const { return atEnd_; }
  void SetAtEnd(bool atEnd) { atEnd_ = atEnd; }
  long GetOffset() const { return offset_; }
  void SetOffset(long offset) { offset_ = offset; }
  bool IsPlaced() const { return node_ != nullptr; }
  // The node's IHTMLElement (a new reference), null when it has none.
  HRESULT GetElement(IHTMLElement** element) const;
  // Replaces the node; stacks, side and offset are left to the caller.
  void SetNode(IHTMLDOMNode* node);
  // Rebuilds both stacks from the DOM for the current node.
  void BuildAncestorStack();
  const CAncestorStack& GetAncestors() const { return ancestors_; }

  // ---- Tags and languages ----
  CDaxString GetTagName() const;
  // Asked all the time of the same position: the tag read once is answered inline.
  long GetTagEnum() const { return tag_ >= 0 ? tag_ : ReadTagEnum(); }
  static long TagEnumOfName(std::u16string_view name);
  // Whether the node is a #text node (nodeType 3).
  static bool IsTextNode(IHTMLDOMNode* node);
  static const char16_t* TagNameOf(long tag);
  CDaxString GetLangAttribute() const;
  static long GetLanguageId(const CDaxString& code);
  long GetLanguage() const;
  long GetTabIndex() const;
  // Asked of every position a walk passes (whether it reached its end): the usual answers, another side or
  // offset or the same node, are given inline.
  bool IsEqual(const CNodeSelector& other) const {
    if (document_ != other.document_ || atEnd_ != other.atEnd_ || offset_ != other.offset_) return false;
    return node_ == other.node_ || IsSameNode(other);
  }
  bool IsAncestorTag(long tag) const { return ancestors_.ContainsTag(static_cast<int32_t>(tag)); }
  bool IsInsidePreformatted() const { return ancestors_.ContainsEither(DAX_PRE, DAX_XMP); }
  bool IsInsideTR() const { return IsAncestorTag(DAX_TR); }
  bool IsSelectOrLinkEnd() const;
  bool IsDisabled() const;
  bool IsInsideDisabled(long tag) const;
  bool AncestorAllowsChildren(long tag) const;
  bool IsInsideAbbr() const;
  bool GetAccessKey(CDaxString& key, long tag) const;
  // The nearest element above the position whose tag `wanted` accepts, and that tag, found by the ancestor
  // stack: only that element's own tag is read, not the tag of each element on the way. Null when the stack
  // holds none or the page no longer matches the stack (the caller then walks up itself).
  template <class Wanted>
  zelora::com::ComPtr<IHTMLDOMNode> AncestorByStack(Wanted wanted, long* tag) const {
    long found = ancestors_.Size() - 1;  // the stack runs from the root down to the parent
    while (found >= 0 && !wanted(static_cast<long>(ancestors_[found].tag))) --found;
    return AncestorInStack(found, tag);
  }

  // ---- Reading questions ----
  bool IsRenderable(int flag = 1);
  // For the kinds whose renderability is their node object's own answer (AskedOfNodeObject): that answer
  // from `proxy`, a node object at this position, kept as IsRenderable keeps it.
  bool IsRenderableBy(CNodeProxy& proxy) const;
  bool IsVisible() const { return VisibilityTest(/*mediaCheck=*/true); }
  // A block boundary: the start of an element that begins an item, the end of one that ends it, or the start of
  // a line of preformatted text.
  bool IsBlockBoundary() const;
  bool IsFormElement() const;
  bool IsInteractiveTag() const;
  bool IsHeading() const;
  bool IsStructureBoundary() const;
  bool IsActivateableNode() const;
  bool CollectEventMask(long& mask) const;
  bool HoldsWithoutTabIndex(bool (CNodeSelector::*predicate)() const, long levels) const;
  bool InvokeByName(const CDaxString& member) const;
  bool InsertElement(long tag) const;
  // The visibility test; without the media check the BODY's and elements' "media" are not consulted.
  bool VisibilityTest(bool mediaCheck) const;
  // The visibility test of the node alone (a text node's parent element), without its ancestors or frame.
  bool IsOwnNodeVisible() const;

  // ---- Attributes, style and highlight ----
  bool GetAttributeString(const CDaxString& name, CDaxString& value) const;
  bool SetAttribute(const CDaxString& name, const CDaxString& value) const;
  bool GetStyleAttribute(const CDaxString& name, CDaxString& value) const;
  bool SetStyleAttribute(const CDaxString& name, const CDaxString& value) const;
  bool GetAttributeLong(const CDaxString& name, long& value) const;
  bool SetAttributeLong(const CDaxString& name, long value) const;
  bool GetAttributeBool(const CDaxString& name, bool& value) const;
  bool SetAttributeBool(const CDaxString& name, bool value) const;
  void HighlightElement(bool on) const;
  void UnhighlightElement(const CNodeSelector& highlighted) const;
  void RemoveHighlight() const;
  bool IsHighlighted() const;

 protected:
  // Rebuilds the stacks (for the walker's parent move, which keeps them in step itself otherwise).
  CAncestorStack& MutableAncestors() { return ancestors_; }
  // For a text position inside PRE or XMP: whether it begins a line of the block.
  bool StartsPreformattedLine() const;
  // The effective language of the current node when it becomes an ancestor.
  long OwnLanguageFor(long parentLanguage) const;

  CAncestorStack ancestors_;
  CZelDom* document_ = nullptr;
  IHTMLDOMNode* node_ = nullptr;
  bool atEnd_ = false;
  long offset_ = -1;
  ULONG refCount_ = 0;
  IDispatch* dispatch_ = nullptr;  // the face, not referenced: the face holds this selector instead
  mutable long tag_ = -1;          // the node's TAG_ENUM once asked, -1 before
  mutable bool ofPage_ = false;    // with tag_: whether the node is a node of one of our pages

 private:
  long ReadTagEnum() const;
  // IsEqual of two different node objects at the same side and offset.
  bool IsSameNode(const CNodeSelector& other) const;
  static zelora::com::ComPtr<IHTMLDOMNode> ParentOf(IHTMLDOMNode* node);
  // The ancestor the stack holds at the index (root 0), when the page still has that tag there.
  zelora::com::ComPtr<IHTMLDOMNode> AncestorInStack(long index, long* tag) const;
  bool IsNodeVisible(IHTMLDOMNode* start, bool mediaCheck, bool ancestors) const;
  // An element's event-handler mask (through the walk's cache when there is one).
  long HandlersOf(IHTMLDOMNode* node) const;
};
