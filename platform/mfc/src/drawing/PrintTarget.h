// Where a view prints: a PDF file when the caller names one (tests, exports), else the target the print
// dialog chose (or its scripted answer). False when there is none (the dialog was cancelled).
#pragma once

class QPrinter;

namespace zelora::mfc {

bool ChoosePrintTarget(QPrinter* printer, const char* pdfPath);

}  // namespace zelora::mfc
