// CoDaxPacket: one piece of page text for the host: the text with its two render bounds, the part of it that
// is read (Start and Length), its language, the node it came from (an IDaxNode) and its attributes.
// Create is the component's factory for the packets it makes.
#pragma once

#include <string_view>

#include "com/object.h"
#include "dax/com/CoDaxPacketAttributes.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/model/DaxString.h"

class CNodeProxy;

class CoDaxPacket : public zelora::com::Implements<zelora::com::Dispatch<IDaxPacket, OrvDaxTypeLib>> {
 public:
  // A packet for the node (which must be an IDaxNode) with the text, its bounds and the language, and the
  // node's attributes; one reference for the caller, null on any failure.
  static IDispatch* Create(IDispatch* node, CDaxString text, long language);
  // Marks the packet as the first of an item (its attributes' Item); throws CDomException (file and line)
  // when that fails.
  static void MarkItem(IDispatch* packet);
  // Marks the packet as following blank page text that has no packet of its own (its attributes'
  // BlankBefore); throws as MarkItem.
  static void MarkBlankBefore(IDispatch* packet);

  STDMETHODIMP get_Lang(LONG* v) override;
  STDMETHODIMP put_Lang(LONG v) override;
  STDMETHODIMP get_Start(LONG* v) override;
  STDMETHODIMP put_Start(LONG v) override;
  STDMETHODIMP get_Length(LONG* v) override;
  STDMETHODIMP put_Length(LONG v) override;
  STDMETHODIMP get_Text(BSTR* v) override;
  STDMETHODIMP put_Text(BSTR v) override;
  STDMETHODIMP get_Attributes(IDispatch** v) override;
  STDMETHODIMP put_Attributes(IDispatch* v) override;
  STDMETHODIMP get_Node(IDispatch** v) override;
  STDMETHODIMP put_Node(IDispatch* v) override;
  STDMETHODIMP GetNodeProxy(IUnknown** proxy) override;
  STDMETHODIMP get_StartRenderableTxt(LONG* v) override;
  STDMETHODIMP put_StartRenderableTxt(LONG v) override;
  STDMETHODIMP get_EndRenderableTxt(LONG* v) override;
  STDMETHODIMP put_EndRenderableTxt(LONG v) override;

  // In-process shortcuts of the component (no COM round trips): the text (its render bounds are those of the
  // packet), its length, its first or last `count` characters as CDaxString's Left and Right cut them, and the
  // proxy behind the node (borrowed; null when the node is no node face of the component).
  CDaxString TextValue() const;
  long TextLength() const { return narrow_ ? static_cast<long>(Narrow().size()) : text_.GetLength(); }
  CDaxString TextLeft(long count) const;
  CDaxString TextRight(long count) const;
  CNodeProxy* NodeProxy() const;

  // A text this long or longer whose characters all lie below U+0100 is kept a byte a character and widened
  // as it is read: a page's long paragraph is then held at half its size while its packet lives.
  static constexpr size_t kNarrowFrom = 4096;

 private:
  CDaxModuleLock moduleLock_;
  zelora::com::ComPtr<IDispatch> node_;
  // The node's attributes, made with the packet; Attributes answers them until the host puts others, which
  // attributes_ then holds.
  CPacketOwnAttributes ownAttributes_{Identity()};
  bool answersOwnAttributes_ = true;
  // text_'s block holds the text a byte a character (a page holds a packet for nearly every piece of text, so
  // this costs a packet no room of its own).
  bool narrow_ = false;
  zelora::com::ComPtr<IDispatch> attributes_;
  // Takes the text (and its render bounds) as the packet's own, narrow when it can be.
  void KeepText(CDaxString text);
  // The characters [from, from + count) of the text, which must lie in it.
  CDaxString TextPart(size_t from, size_t count) const;
  // The narrow text's characters.
  std::string_view Narrow() const {
    return std::string_view(reinterpret_cast<const char*>(text_.GetBSTR()), SysStringByteLen(text_.GetBSTR()));
  }

  // The text with its render bounds; while narrow_, its block holds the characters a byte each, read only
  // through Narrow.
  CDaxString text_;
  LONG length_ = 0;
  LONG start_ = 0;
  LONG language_ = 0;
};
