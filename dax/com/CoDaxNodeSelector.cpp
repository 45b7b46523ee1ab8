#include "dax/com/CoDaxNodeSelector.h"

#include "dax/com/ErrorRule.h"

using zelora::com::BstrView;
using zelora::com::ComPtr;

#define NEED_ADAPTEE() \
  if (!Reachable()) return E_FAIL

void CoDaxNodeSelector::FinalRelease() {
  if (selector_) {
    selector_->ForgetDispatch();
    selector_->Release();
    selector_ = nullptr;
  }
}

STDMETHODIMP CoDaxNodeSelector::put_Adaptee(IUnknown* adaptee) {
  if (selector_) return E_FAIL;
  if (!adaptee) return E_POINTER;
  void* found = nullptr;
  HRESULT hr = adaptee->QueryInterface(IID_NodeSelectorPrivate, &found);
  if (SUCCEEDED(hr) && found) {
    selector_ = static_cast<CNodeSelector*>(static_cast<IUnknown*>(found));
    if (selector_->GetDocument()) liveness_ = selector_->GetDocument()->GetLiveness();
  }
  return hr;
}

STDMETHODIMP CoDaxNodeSelector::get_Adaptee(IUnknown** adaptee) {
  if (!adaptee) return E_POINTER;
  *adaptee = nullptr;
  if (!selector_) return S_OK;
  NEED_ADAPTEE();
  selector_->AddRef();
  *adaptee = selector_;
  return S_OK;
}

STDMETHODIMP CoDaxNodeSelector::GetAttributeString(BSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&] {
    CDaxString text;
    if (selector_->GetAttributeString(CDaxString(BstrView(name)), text)) *value = text.AllocSysString();
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::GetIHTMLDOMNode(IDispatch** node) {
  if (!node) return E_POINTER;
  *node = nullptr;
  NEED_ADAPTEE();
  if (!selector_->GetNode()) return E_FAIL;
  return selector_->GetNode()->QueryInterface(node);
}

STDMETHODIMP CoDaxNodeSelector::GetDaxDocument(IDispatch** document) {
  if (!document) return E_POINTER;
  *document = nullptr;
  NEED_ADAPTEE();
  CZelDom* dom = selector_->GetDocument();
  if (!dom || !dom->GetDocumentObject()) return E_FAIL;
  *document = dom->GetDocumentObject();
  (*document)->AddRef();
  return S_OK;
}

STDMETHODIMP CoDaxNodeSelector::GetIHTMLElement(IDispatch** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&]() -> HRESULT {
    ComPtr<IHTMLDOMNode> node(selector_->GetNode());
    if (node && selector_->GetTagEnum() == DAX_TEXT) {
      ComPtr<IHTMLDOMNode> parent;
      node->get_parentNode(parent.Out());
      node = parent;
    }
    if (!node) return E_FAIL;
    ComPtr<IHTMLElement> e;
    if (FAILED(node->QueryInterface(e.Out())) || !e) return E_FAIL;
    return e->QueryInterface(element);
  });
}

STDMETHODIMP CoDaxNodeSelector::get_Language(LONG* language) {
  if (!language) return E_POINTER;
  *language = 0;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&] {
    *language = selector_->GetLanguage();
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::get_TagEnum(TAG_ENUM* tag) {
  if (!tag) return E_POINTER;
  *tag = DAX_INVALID;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&] {
    *tag = static_cast<TAG_ENUM>(selector_->GetTagEnum());
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::get_TagName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&] {
    *name = selector_->GetTagName().AllocSysString();
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::IsRenderable(LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&] {
    *result = selector_->IsRenderable(1) ? 1 : 0;
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::IsVisible(LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&] {
    *result = selector_->IsVisible() ? 1 : 0;
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::IsEqual(IDispatch* other, LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  NEED_ADAPTEE();
  ComPtr<IDaxNodeSelector> face;
  if (!other || FAILED(other->QueryInterface(face.Out())) || !face) return E_INVALIDARG;
  ComPtr<IUnknown> adaptee;
  if (FAILED(face->get_Adaptee(adaptee.Out())) || !adaptee) return E_FAIL;
  CNodeSelector* position = zelora::com::ImplementationOf<CNodeSelector>(adaptee, IID_NodeSelectorPrivate);
  if (!position) return E_FAIL;
  try {
    *result = selector_->IsEqual(*position) ? 1 : 0;
  } catch (const CDomException&) {
    // Elements whose source index cannot be read are not the same position.
    *result = 0;
  }
  return S_OK;
}

STDMETHODIMP CoDaxNodeSelector::IsAncestorTag(TAG_ENUM tag, LONG* result) {
  if (!result) return E_POINTER;
  *result = 0;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&] {
    *result = selector_->IsAncestorTag(tag) ? 1 : 0;
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::get_StyleAttribute(BSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&]() -> HRESULT {
    CDaxString text;
    if (!selector_->GetStyleAttribute(CDaxString(BstrView(name)), text)) return E_FAIL;
    *value = text.AllocSysString();
    return S_OK;
  });
}

STDMETHODIMP CoDaxNodeSelector::put_StyleAttribute(BSTR name, BSTR value) {
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&]() -> HRESULT {
    return selector_->SetStyleAttribute(CDaxString(BstrView(name)), CDaxString(BstrView(value))) ? S_OK : E_FAIL;
  });
}

STDMETHODIMP CoDaxNodeSelector::GetAttributeLong(BSTR name, LONG* value) {
  if (!value) return E_POINTER;
  *value = 0;
  NEED_ADAPTEE();
  return RunUnderErrorRule(selector_, [&]() -> HRESULT {
    long number = 0;
    if (!selector_->GetAttributeLong(CDaxString(BstrView(name)), number)) return E_FAIL;
    *value = number;
    return S_OK;
  });
}
