// The object of an element: the common element interfaces. The classes of the tags with an interface of
// their own derive from it through TagElement (ElementClasses.h).
#pragma once

#include <optional>
#include <string>

#include "NodeObject.h"
#include "html/elements.h"

namespace zelora::html {

class Element : public NodeObject, public IHTMLElement, public IHTMLElement2, public IHTMLElement3 {
 public:
  explicit Element(NodeId id) : NodeObject(id) {}

  ZELORA_HTML_NODE_UNKNOWN

  // ---- IHTMLElement ----
  HRESULT STDMETHODCALLTYPE setAttribute(BSTR strAttributeName, VARIANT AttributeValue, LONG lFlags) override;
  HRESULT STDMETHODCALLTYPE getAttribute(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) override;
  HRESULT STDMETHODCALLTYPE removeAttribute(BSTR strAttributeName, LONG lFlags, VARIANT_BOOL* pfSuccess) override;
  HRESULT STDMETHODCALLTYPE put_className(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_className(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE put_id(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_id(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_tagName(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE get_parentElement(IHTMLElement** p) override;
  HRESULT STDMETHODCALLTYPE get_style(IHTMLStyle** p) override;
  HRESULT STDMETHODCALLTYPE put_title(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_title(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE put_lang(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_lang(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE scrollIntoView(VARIANT varargStart) override;
  HRESULT STDMETHODCALLTYPE contains(IHTMLElement* pChild, VARIANT_BOOL* pfResult) override;
  HRESULT STDMETHODCALLTYPE get_sourceIndex(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_document(IDispatch** p) override;
  HRESULT STDMETHODCALLTYPE put_innerHTML(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_innerHTML(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE put_innerText(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_innerText(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE put_outerHTML(BSTR v) override;
  HRESULT STDMETHODCALLTYPE get_outerHTML(BSTR* p) override;
  HRESULT STDMETHODCALLTYPE insertAdjacentHTML(BSTR where, BSTR html) override;
  HRESULT STDMETHODCALLTYPE click() override;
  HRESULT STDMETHODCALLTYPE get_children(IDispatch** p) override;
  HRESULT STDMETHODCALLTYPE get_all(IDispatch** p) override;
  HRESULT STDMETHODCALLTYPE get_offsetLeft(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_offsetTop(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_offsetWidth(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_offsetHeight(LONG* p) override;

  // ---- IHTMLElement2 ----
  HRESULT STDMETHODCALLTYPE get_currentStyle(IHTMLCurrentStyle** p) override;
  HRESULT STDMETHODCALLTYPE put_tabIndex(short v) override;
  HRESULT STDMETHODCALLTYPE get_tabIndex(short* p) override;
  HRESULT STDMETHODCALLTYPE focus() override;
  HRESULT STDMETHODCALLTYPE blur() override;
  HRESULT STDMETHODCALLTYPE insertAdjacentElement(BSTR where, IHTMLElement* insertedElement,
                                                  IHTMLElement** inserted) override;
  HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR v, IHTMLElementCollection** pelColl) override;
  HRESULT STDMETHODCALLTYPE get_clientWidth(LONG* p) override;
  HRESULT STDMETHODCALLTYPE get_clientHeight(LONG* p) override;
  HRESULT STDMETHODCALLTYPE getBoundingClientRect(IHTMLRect** pRect) override;

  // ---- IHTMLElement3 ----
  HRESULT STDMETHODCALLTYPE put_disabled(VARIANT_BOOL v) override;
  HRESULT STDMETHODCALLTYPE get_disabled(VARIANT_BOOL* p) override;
  HRESULT STDMETHODCALLTYPE fireEvent(BSTR bstrEventName, VARIANT* pvarEventObject,
                                      VARIANT_BOOL* pfCancelled) override;
  HRESULT STDMETHODCALLTYPE setActive() override;

  // The attribute id a name given to getAttribute/setAttribute means ("className" is "class" ...), made when
  // the document does not know it yet when create is set; -1 otherwise.
  static int AttrIdForName(Tree& tree, std::u16string_view name, bool create);

 protected:
  void* FindInterface(REFIID iid) override;
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override;

  // Attribute helpers for the tag classes.
  std::optional<std::u16string> Attr(uint32_t attr) const { return tree().AttrText(id_, attr); }
  HRESULT GetText(uint32_t attr, BSTR* p) const;          // empty when absent
  HRESULT GetNullableText(uint32_t attr, BSTR* p) const;  // null when absent
  HRESULT PutText(uint32_t attr, BSTR v);
  HRESULT GetAddress(uint32_t attr, BSTR* p) const;       // absolute; empty when absent
  HRESULT GetFlag(uint32_t attr, VARIANT_BOOL* p) const;  // whether the attribute is present
  HRESULT PutFlag(uint32_t attr, VARIANT_BOOL v);
  LONG LongAttr(uint32_t attr, LONG absent) const;
  HRESULT PutLong(uint32_t attr, LONG v);
  // An event handler property (onchange ...): the attribute of that name, as setAttribute and getAttribute
  // take it.
  HRESULT PutHandler(const char16_t* name, VARIANT v);
  HRESULT GetHandler(const char16_t* name, VARIANT* p);
  // The element's index among the children of its parent that `counted` accepts; -1 without a parent.
  LONG SiblingIndex(bool (*counted)(const Tree& tree, NodeId child)) const;
  // The FORM a control belongs to (its form attribute's FORM, else the nearest enclosing FORM).
  NodeId FormOwner() const;
  HRESULT OutForm(IHTMLFormElement** p) const;
  // The text of the element's descendants (no CR LF for blocks).
  std::u16string DescendantText() const;
  // The element's box in the page (empty when it is not laid out).
  LayoutRect LayoutBox() const;
  // A text range over this element's text (a form control's value for INPUT and TEXTAREA).
  HRESULT MakeTextRange(IHTMLTxtRange** range);
};

// An attribute's number as Element::LongAttr reads it, `absent` when it is missing or no number.
LONG LongAttrOf(const Tree& tree, NodeId element, uint32_t attr, LONG absent);

// The base of the tag classes (ElementClasses.h): an element with its tag's own interfaces `Own...`, which
// QueryInterface answers beside the element interfaces.
template <class... Own>
class TagElement : public Element, public Own... {
 public:
  using Element::Element;
  ZELORA_HTML_NODE_UNKNOWN

 protected:
  // The element interfaces, asked more often, before the tag's own.
  void* FindInterface(REFIID iid) override {
    void* found = Element::FindInterface(iid);
    ((found = found ? found : iid == com::IidOf<Own>() ? static_cast<Own*>(this) : nullptr), ...);
    return found;
  }
};

}  // namespace zelora::html
