// CoDaxPacketAttributes: what a packet says about its node: the element class, the seven flags (visited link,
// link, list item, meta text, header, item, search result), the inline event handlers and the address of the
// enclosing link, and whether blank page text that gives no packet of its own (the blank between two inline
// elements) stands between the packet and the one before it in its item. A new object has every field 0 and no
// address; FromRecord copies a node's attribute record.
#pragma once

#include "com/object.h"
#include "dax/com/DaxModuleLock.h"
#include "dax/com/FieldAccess.h"
#include "dax/com/OrvDaxTypeLib.h"
#include "dax/model/NodeAttributes.h"

class CoDaxPacketAttributes
    : public zelora::com::Implements<zelora::com::Dispatch<IDaxPacketAttributes, OrvDaxTypeLib>> {
 public:
  // A new attributes object filled from the record (one reference for the caller); null when it cannot be made.
  static IDispatch* FromRecord(CNodeAttributes record);
  // Sets every field but BlankBefore from the record.
  void Assign(CNodeAttributes record);

  STDMETHODIMP get_VisitedLink(LONG* v) override { return Get(visitedLink_, v); }
  STDMETHODIMP put_VisitedLink(LONG v) override { return Put(visitedLink_, v); }
  STDMETHODIMP get_Link(LONG* v) override { return Get(link_, v); }
  STDMETHODIMP put_Link(LONG v) override { return Put(link_, v); }
  STDMETHODIMP get_ListItem(LONG* v) override { return Get(listItem_, v); }
  STDMETHODIMP put_ListItem(LONG v) override { return Put(listItem_, v); }
  STDMETHODIMP get_MetaText(LONG* v) override { return Get(metaText_, v); }
  STDMETHODIMP put_MetaText(LONG v) override { return Put(metaText_, v); }
  STDMETHODIMP get_Header(LONG* v) override { return Get(header_, v); }
  STDMETHODIMP put_Header(LONG v) override { return Put(header_, v); }
  STDMETHODIMP get_Item(LONG* v) override { return Get(item_, v); }
  STDMETHODIMP put_Item(LONG v) override { return Put(item_, v); }
  STDMETHODIMP get_SearchResult(LONG* v) override { return Get(searchResult_, v); }
  STDMETHODIMP put_SearchResult(LONG v) override { return Put(searchResult_, v); }
  STDMETHODIMP get_ELTCLASS(ELTCLASS* v) override;
  STDMETHODIMP put_ELTCLASS(ELTCLASS v) override;
  STDMETHODIMP IsEqual(IDispatch* rhs, LONG* result) override;
  STDMETHODIMP get_LinkHref(BSTR* v) override;
  STDMETHODIMP put_LinkHref(BSTR v) override;
  STDMETHODIMP get_ActivateableEvents(LONG* v) override { return Get(activateableEvents_, v); }
  STDMETHODIMP put_ActivateableEvents(LONG v) override { return Put(activateableEvents_, v); }
  STDMETHODIMP get_BlankBefore(LONG* v) override { return Get(blankBefore_, v); }
  STDMETHODIMP put_BlankBefore(LONG v) override { return Put(blankBefore_, v); }

 private:
  CDaxModuleLock moduleLock_;
  static HRESULT Get(LONG field, LONG* out) { return CFieldAccess::Get(field, out); }
  static HRESULT Put(LONG& field, LONG value) { return CFieldAccess::Put(field, value); }

  LONG eltClass_ = 0;
  LONG searchResult_ = 0;
  LONG item_ = 0;
  LONG header_ = 0;
  LONG metaText_ = 0;
  LONG listItem_ = 0;
  LONG link_ = 0;
  LONG visitedLink_ = 0;
  // Null when there is no address; an empty address is kept without an allocation of its own.
  CDaxString linkHref_{static_cast<const WCHAR*>(nullptr)};
  LONG activateableEvents_ = 0;
  LONG blankBefore_ = 0;
};

// The attributes a packet carries inside its own allocation: an object of their own for QueryInterface, whose
// references are references to the packet (they live exactly as long as it does).
class CPacketOwnAttributes final : public CoDaxPacketAttributes {
 public:
  explicit CPacketOwnAttributes(IUnknown* packet) : packet_(packet) {}
  ~CPacketOwnAttributes() override = default;

  ULONG STDMETHODCALLTYPE AddRef() override { return packet_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return packet_->Release(); }
  IDispatch* AsDispatch() { return static_cast<IDaxPacketAttributes*>(this); }

 private:
  IUnknown* packet_;
};
