#include "browser/shell/frame/ZelDoc.h"

IMPLEMENT_DYNCREATE(CZelDoc, CDocument)

CZelDoc::CZelDoc() { (void)m_reserved; }

CZelDoc::~CZelDoc() {
  if (m_pUnknown) m_pUnknown->Release();
}

BOOL CZelDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
