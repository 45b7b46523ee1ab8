#include "browser/shell/frame/ZelDoc.h"

IMPLEMENT_DYNCREATE(CZelDoc, CDocument)

CZelDoc::CZelDoc() { (void)reserved_; }

CZelDoc::~CZelDoc() {
  if (unknown_) unknown_->Release();
}

BOOL CZelDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
