// CZelDoc: the browser's document. It carries no page data (pages live in the graphics view's browser control
// and in the component).
#pragma once

#include "com/unknown.h"
#include "mfc/App.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CZelDoc : public CDocument {
  DECLARE_DYNCREATE(CZelDoc)
 public:
  CZelDoc();
  ~CZelDoc() override;
  CZelDoc(const CZelDoc&) = delete;
  CZelDoc& operator=(const CZelDoc&) = delete;

  BOOL OnNewDocument() override;
  virtual void Serialize() {}

 private:
  DWORD reserved_[4] = {0, 0, 0, 0};
  IUnknown* unknown_ = nullptr;  // released at destruction when set
};

ZELORA_API_END
