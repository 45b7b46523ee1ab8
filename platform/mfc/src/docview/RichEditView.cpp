// The rich edit view's printing: its text laid out on pages inside the view's margins.
#include <QPageLayout>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

#include "Control.h"
#include "PrintTarget.h"
#include "mfc/CommonDialogs.h"
#include "mfc/Controls.h"

BOOL CRichEditView::PrintText(const char* pdfPath) {
  auto* edit = qobject_cast<QTextEdit*>(GetWidget());
  if (!edit) return FALSE;
  QPrinter printer(QPrinter::HighResolution);
  if (!zelora::mfc::ChoosePrintTarget(&printer, pdfPath)) return FALSE;
  // Margins in twips: 1440 to the inch, 20 to the point.
  printer.setPageMargins(QMarginsF(m_rectMargin.left / 20.0, m_rectMargin.top / 20.0, m_rectMargin.right / 20.0,
                                   m_rectMargin.bottom / 20.0),
                         QPageLayout::Point);
  std::unique_ptr<QTextDocument> copy(edit->document()->clone());
  copy->print(&printer);
  return printer.printerState() != QPrinter::Error;
}
