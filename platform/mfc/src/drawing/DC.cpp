// Device contexts over QPainter.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "WndWidget.h"
#include "mfc/Wnd.h"

namespace {
QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QRect RectOf(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
}  // namespace

CDC::~CDC() {
  if (m_ownsPainter) delete m_painter;
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
  m_back = color;
  if (m_painter) m_painter->fillRect(RectOf(rect), ColorOf(color));
}

void CDC::Draw3dRect(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(r.left, r.top, r.right - r.left - 1, 1, topLeft);
  FillSolidRect(r.left, r.top, 1, r.bottom - r.top - 1, topLeft);
  FillSolidRect(r.right - 1, r.top, 1, r.bottom - r.top, bottomRight);
  FillSolidRect(r.left, r.bottom - 1, r.right - r.left, 1, bottomRight);
}

void CDC::FrameRect(const RECT& r, COLORREF color, int width) {
  const int w = std::max(width, 1);
  FillSolidRect(r.left, r.top, r.right - r.left, w, color);
  FillSolidRect(r.left, r.bottom - w, r.right - r.left, w, color);
  FillSolidRect(r.left, r.top, w, r.bottom - r.top, color);
  FillSolidRect(r.right - w, r.top, w, r.bottom - r.top, color);
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
  if (!m_painter) return FALSE;
  m_painter->setPen(ColorOf(m_text));
  const QFontMetrics m = m_painter->fontMetrics();
  const std::u16string w = text.Wide();
  m_painter->drawText(QPoint(x, y + m.ascent()), QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size())));
  return TRUE;
}

COLORREF CDC::SetTextColor(COLORREF color) {
  COLORREF old = m_text;
  m_text = color;
  return old;
}

COLORREF CDC::SetBkColor(COLORREF color) {
  COLORREF old = m_back;
  m_back = color;
  return old;
}

CPoint CDC::MoveTo(int x, int y) {
  CPoint old = m_pen;
  m_pen = CPoint(x, y);
  return old;
}

BOOL CDC::LineTo(int x, int y) {
  if (m_painter) {
    m_painter->setPen(ColorOf(m_text));
    m_painter->drawLine(m_pen.x, m_pen.y, x, y);
  }
  m_pen = CPoint(x, y);
  return TRUE;
}

int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(GetSafeHdc(), index); }

namespace {
QFontMetrics MetricsOf(QPainter* painter, QWidget* fontOf) {
  if (painter) return painter->fontMetrics();
  return QFontMetrics(fontOf ? fontOf->font() : QApplication::font());
}
}  // namespace

CSize CDC::GetTextExtent(const CString& text) const {
  const QFontMetrics m = MetricsOf(m_painter, m_fontOf);
  const std::u16string w = text.Wide();
  const int cx = m.horizontalAdvance(QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size())));
  return CSize(cx, m.height());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
  if (!metrics) return FALSE;
  const QFontMetrics m = MetricsOf(m_painter, m_fontOf);
  metrics->tmHeight = m.height();
  metrics->tmAscent = m.ascent();
  metrics->tmDescent = m.descent();
  metrics->tmAveCharWidth = m.averageCharWidth();
  metrics->tmMaxCharWidth = m.maxWidth();
  return TRUE;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_wnd(wnd) {
  QWidget* w = wnd ? wnd->GetWidget() : nullptr;
  if (w && zelora::mfc::WndWidget::Painting() == w) {
    m_painter = new QPainter(w);
    m_ownsPainter = true;
    const RECT in = zelora::win::user::ClientInsets(wnd->m_hWnd);
    m_painter->translate(in.left, in.top);
  }
}

CPaintDC::~CPaintDC() {
  if (m_wnd) ::ValidateRect(m_wnd->m_hWnd, nullptr);
}

// Outside a paint event Qt draws nowhere: drawing through a client device context does nothing, and the
// window is asked to paint again.
CClientDC::CClientDC(CWnd* wnd) {
  m_fontOf = wnd ? wnd->GetWidget() : nullptr;
  if (wnd) wnd->Invalidate(FALSE);
}
