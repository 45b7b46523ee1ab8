// The error rule of the component's COM faces: a member runs the model's operation and, when the model throws
// its CDomException, the browser core of the position's document raises Error with the code the exception
// translates to and the member answers E_FAIL.
#pragma once

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/NodeSelector.h"

template <class F>
HRESULT RunUnderErrorRule(const CNodeSelector* position, F&& operation) {
  try {
    return operation();
  } catch (const CDomException& e) {
    CZelDom* dom = position ? position->GetDocument() : nullptr;
    if (dom && dom->GetCollector()) dom->GetCollector()->ReportException(CDomException(e));
    return E_FAIL;
  }
}
