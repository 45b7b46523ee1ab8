// CoDaxPacket: one piece of page text for the host: the text with its two render bounds, the part of it that
// is read (Start and Length), its language, the node it came from (an IDaxNode) and its attributes.
// Create is the component's factory for the packets it makes.
#pragma once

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

  // In-process shortcuts of the component (no COM round trips): the text, and the proxy behind the node
  // (borrowed; null when the node is no node face of the component).
  const CDaxString& TextValue() const { return text_; }
  CNodeProxy* NodeProxy() const;

 private:
  CDaxModuleLock moduleLock_;
  zelora::com::ComPtr<IDispatch> node_;
  // The node's attributes, made with the packet; Attributes answers them until the host puts others, which
  // attributes_ then holds.
  CPacketOwnAttributes ownAttributes_{Identity()};
  bool answersOwnAttributes_ = true;
  zelora::com::ComPtr<IDispatch> attributes_;
  CDaxString text_;
  LONG length_ = 0;
  LONG start_ = 0;
  LONG language_ = 0;
};
