// INodeObject: what an element node object offers for one DOM position: its rendering (the spoken text), its
// packet attributes, activation, its where-am-I piece and its DOM events. CNodeObject gives every operation
// its default and is the class of every tag without one of its own; CreateNode is the factory that picks the
// class from the position's tag. A node object belongs to one position (its selector, which outlives it) and
// to one holder, which deletes it.
#pragma once

#include <memory>

#include "dax/com/OrvDaxLib.h"
#include "dax/model/DaxString.h"
#include "dax/model/NodeAttributes.h"
#include "dax/model/NodeSelector.h"
#include "html/dom.h"

class CZelDom;

// The inline event handlers by bit.
namespace DaxEvent {
enum Bit : long {
  kFocus = 0x001,
  kBlur = 0x002,
  kMouseDown = 0x004,
  kMouseUp = 0x008,
  kClick = 0x010,
  kDblClick = 0x020,
  kKeyDown = 0x040,
  kKeyUp = 0x080,
  kKeyPress = 0x100,
  kMouseMove = 0x200,
  kMouseOver = 0x400,
  kMouseOut = 0x800,
};
constexpr int kCount = 12;
// The event name of bit i ("onfocus" ... "onmouseout").
const char16_t* NameOf(int bit);
// The bits of the handlers the node's element has (an attribute of that name that is not null).
long HandlersOf(IHTMLDOMNode* node);
// Whether an element of the page may have a handler: true when one has, or when the page cannot be read.
bool AnyHandlerIn(IUnknown* page);
}  // namespace DaxEvent

class INodeObject {
 public:
  virtual ~INodeObject() = default;
  virtual void Activate(DAXKEY_COMBO keys) = 0;
  virtual CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) = 0;
  virtual CNodeAttributes GetAttributes() = 0;
  virtual CNodeSelector* GetNodeSelector() = 0;
  virtual long GetRenderableCount(DAXCTX context) = 0;
  virtual void Highlight(long offset) = 0;
  virtual long IsActivateable(DAXKEY_COMBO keys) = 0;
  virtual bool IsRenderable() = 0;
  virtual CDaxString RenderPhrase(DAXCTX context, long phrase) = 0;
  virtual CDaxString Render() = 0;
  virtual bool IsDisabled() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsAllowShowChildren() = 0;
  virtual void EnableShowChildren(bool show) = 0;
  virtual long PutString(CDaxString text) = 0;
  virtual CDaxString WhereAmI(long terse) = 0;
  virtual CDaxString GetText() = 0;
  virtual void PutText(CDaxString text) = 0;
  virtual CDaxString GetLabel() = 0;
  virtual CDaxString WhereAmIPart(long terse, long first) = 0;
  virtual void FireEvent(long mask, IDispatch* eventObject) = 0;
  virtual void CreateEventObj(IDispatch** eventObject) = 0;
  virtual bool HasEventHandlers() = 0;
  // The nearest activateable element at or above the node, owned by the caller; null when none.
  virtual std::unique_ptr<INodeObject> GetActivateableNode() = 0;
};

class CNodeObject : public INodeObject {
 public:
  explicit CNodeObject(CNodeSelector* selector);
  CNodeObject(const CNodeObject&) = delete;
  CNodeObject& operator=(const CNodeObject&) = delete;
  ~CNodeObject() override;

  // The factory: a new node object of the class of the selector's tag (never null).
  static std::unique_ptr<INodeObject> CreateNode(CNodeSelector* selector);

  void Activate(DAXKEY_COMBO keys) override;
  CNodeAttributes GetPhraseAttributes(DAXCTX context, long phrase) override;
  CNodeAttributes GetAttributes() override;
  CNodeSelector* GetNodeSelector() override { return selector_; }
  long GetRenderableCount(DAXCTX context) override;
  void Highlight(long offset) override;
  long IsActivateable(DAXKEY_COMBO keys) override;
  bool IsRenderable() override { return false; }
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override { return CDaxString(); }
  bool IsDisabled() override { return disabled_; }
  bool IsReadOnly() override { return false; }
  bool IsAllowShowChildren() override { return true; }
  void EnableShowChildren(bool) override {}
  long PutString(CDaxString) override { return -1; }
  CDaxString WhereAmI(long terse) override;
  CDaxString GetText() override { return CDaxString(); }
  void PutText(CDaxString) override {}
  CDaxString GetLabel() override { return CDaxString(); }
  CDaxString WhereAmIPart(long, long) override { return CDaxString(); }
  void FireEvent(long mask, IDispatch* eventObject) override;
  void CreateEventObj(IDispatch** eventObject) override;
  bool HasEventHandlers() override;
  std::unique_ptr<INodeObject> GetActivateableNode() override;
  // Whether the rendering announces event handlers: unless forced, never while EVENT_ANNOUNCEMENT is 0.
  virtual bool AnnounceEvents(bool force);

  CZelDom* GetDom() const { return selector_->GetDocument(); }
  IHTMLDOMNode* GetNode() const { return node_; }
  // A render bound for an offset: the bounds are 16 bits, so an offset past 65535 stays at 65535.
  static USHORT RenderBound(long offset);
  // Whether the text holds a character other than blank, tab, line feed and carriage return.
  static bool HasWords(const CDaxString& text) { return HasWords(text.View()); }
  static bool HasWords(std::u16string_view text);
  // The message of the document's settings.
  CDaxString Message(long number) const;
  // Applies one tag to an attribute record.
  static void ApplyTag(CNodeAttributes& record, long tag);
  // The percentage message of where-am-I (76 brief, 77 verbose).
  CDaxString WhereAmIElement(bool brief);
  // The element's 1-based position among the document's elements of its tag name, and their number.
  static void GetTagIndex(const CNodeSelector& selector, long& index, long& count);
  // The same among the elements of that tag name inside the ancestor.
  static void GetTagIndexIn(const CNodeSelector& ancestor, const CNodeSelector& selector, long& index, long& count);

 protected:
  void ComputeAttributes();
  void RefreshEventFlags();
  // The rendering with the event announcement around the page's own text: message 148 before it (setting 2)
  // or after it (setting 1); the bounds mark the text.
  CDaxString WithEventAnnouncement(const CDaxString& text);
  // The same, taking the text over: a text that gets no announcement becomes the rendering itself, uncopied.
  CDaxString WithEventAnnouncement(CDaxString&& text);
  // The where-am-I piece suffix for elements with handlers ("\n" and message 149), or empty.
  CDaxString HandlersSuffix();

  CNodeAttributes attributes_;
  bool disabled_ = false;
  IHTMLDOMNode* node_ = nullptr;
  CNodeSelector* selector_ = nullptr;
  bool attributesDirty_ = true;
  bool eventsDirty_ = true;

 private:
  std::unique_ptr<INodeObject> GetActivateableAncestor();
};
