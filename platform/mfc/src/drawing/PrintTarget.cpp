#include "PrintTarget.h"

#include <QPrinter>

#include "mfc/CommonDialogs.h"

namespace zelora::mfc {

bool ChoosePrintTarget(QPrinter* printer, const char* pdfPath) {
  if (pdfPath) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromLocal8Bit(pdfPath));
    return true;
  }
  CPrintDialog dialog(FALSE);
  return dialog.DoModal() == IDOK && dialog.Configure(printer);
}

}  // namespace zelora::mfc
