// Documents and their views.
#include <algorithm>

#include "mfc/App.h"

IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)

CDocument::~CDocument() {
  for (CView* v : m_views) v->m_pDocument = nullptr;
}

void CDocument::AddView(CView* view) {
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  view->m_pDocument = nullptr;
  if (m_views.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::OnCloseDocument() {
  if (!m_views.empty()) return;
  delete this;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (CView* v : m_views)
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
}
