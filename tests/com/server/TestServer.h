// The interfaces and class identifiers of the COM layer's test server library (comtestserver), shared by the
// library and the tests that use it.
#pragma once

#include "com/com.h"

ZELORA_DEFINE_GUID(LIBID_ZelTestLib, "5E3A8C11-2B6D-4E7F-9A01-B2C3D4E5F600");
ZELORA_DEFINE_GUID(IID_IGadget, "5E3A8C11-2B6D-4E7F-9A01-B2C3D4E5F601");
ZELORA_DEFINE_GUID(DIID_DGadgetEvents, "5E3A8C11-2B6D-4E7F-9A01-B2C3D4E5F602");
ZELORA_DEFINE_GUID(CLSID_Gadget, "5E3A8C11-2B6D-4E7F-9A01-B2C3D4E5F603");
ZELORA_DEFINE_GUID(CLSID_Trinket, "5E3A8C11-2B6D-4E7F-9A01-B2C3D4E5F604");
ZELORA_DEFINE_GUID(CLSID_NotInServer, "5E3A8C11-2B6D-4E7F-9A01-B2C3D4E5F6FF");

enum GADGET_COLOR { GADGET_RED = 1, GADGET_GREEN = 2, GADGET_BLUE = 3 };

// IGadget (dual): DISPIDs 1 Size (get/put), 2 Label (get/put), 3 Multiply (method, [out,retval]),
// 4 Setting (indexed get/put), 5 Internal (hidden), 6 Fire (raises DGadgetEvents.Changed to every sink),
// 7 Paint (an enumeration argument).
struct IGadget : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Size(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Size(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Label(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Label(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Multiply(LONG a, LONG b, LONG* product) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Setting(LONG key, BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Setting(LONG key, BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Internal(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Fire(LONG what) = 0;
  virtual HRESULT STDMETHODCALLTYPE Paint(GADGET_COLOR color, VARIANT_BOOL* done) = 0;
};
ZELORA_INTERFACE_ID(IGadget, IDispatch, IID_IGadget);

// DGadgetEvents: DISPID 1 Changed([in] long what, [in] BSTR label).
constexpr DISPID DISPID_GADGET_CHANGED = 1;

// The answer of IGadget::Internal.
constexpr LONG kGadgetInternal = 1234567;
