// The common dialogs, with scripted answers: the file dialogs over the library's own chooser, the others over
// Qt's non-native dialogs.
#include "mfc/CommonDialogs.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <cstring>
#include <deque>
#include <mutex>

#include "Control.h"
#include "mfc/App.h"
#include "mfc/FileChooser.h"
#include "win/text.h"

namespace zelora::mfc {
namespace {

std::mutex gTextMutex;
std::deque<std::string> gTexts;

QWidget* OwnerWidget(CWnd* parent) {
  CWnd* w = parent ? parent : AfxGetMainWnd();
  return w ? w->GetWidget() : nullptr;
}

// What a modal common dialog does without a person: a scripted text (OK with it), a scripted button, or
// IDCANCEL offscreen; 0 when the real dialog is to be shown.
int Scripted(std::string* text) {
  if (TakeScriptedText(text)) return IDOK;
  int answer = 0;
  if (TakeScriptedAnswer(&answer)) return answer == IDOK ? IDCANCEL : answer;  // OK needs a text
  if (QGuiApplication::platformName() == "offscreen") return IDCANCEL;
  return 0;
}

QString QStr(const CString& s) { return ToQString(win::AnsiToWide(s.GetString())); }
std::string Utf8(const char* ansi) { return win::WideToUtf8(win::AnsiToWide(ansi)); }
CString C(const QString& s) { return CString(win::WideToAnsi(FromQString(s)).c_str()); }

// A face name into a 32-byte field, cut to fit and always terminated.
void CopyFace(char (&out)[LF_FACESIZE], const char* in, size_t max) {
  std::memset(out, 0, LF_FACESIZE);
  std::memcpy(out, in, std::min({strnlen(in, max), static_cast<size_t>(LF_FACESIZE - 1)}));
}

bool ParseColor(const std::string& text, COLORREF* out) {
  const QColor c(QString::fromStdString(text));
  if (!c.isValid()) return false;
  *out = RGB(c.red(), c.green(), c.blue());
  return true;
}

}  // namespace

void PushScriptedText(const std::string& text) {
  std::lock_guard<std::mutex> lock(gTextMutex);
  gTexts.push_back(text);
}

bool TakeScriptedText(std::string* text) {
  std::lock_guard<std::mutex> lock(gTextMutex);
  if (gTexts.empty()) return false;
  *text = gTexts.front();
  gTexts.pop_front();
  return true;
}

}  // namespace zelora::mfc

using namespace zelora::mfc;

CFileDialog::CFileDialog(BOOL open, const char* defaultExt, const char* fileName, DWORD flags, const char* filter,
                         CWnd* parent)
    : m_open(open), m_defExt(defaultExt ? defaultExt : ""), m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""), m_parent(parent) {
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.Flags = flags;
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrDefExt = m_defExt.IsEmpty() ? nullptr : m_defExt.GetString();
}

INT_PTR CFileDialog::DoModal() {
  std::string text;
  if (const int r = Scripted(&text)) {
    if (r == IDOK) m_path = text.c_str();
    return r;
  }
  // "Name|*.a;*.b|Other|*.c||": pairs of a name and its patterns, up to the first empty name.
  FileChoice choice;
  const QStringList parts = QStr(m_filter).split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    choice.filters.emplace_back(parts[i].toStdString(), parts[i + 1].toStdString());
  }
  choice.open = m_open != FALSE;
  if (m_ofn.lpstrTitle) choice.title = Utf8(m_ofn.lpstrTitle);
  if (m_ofn.lpstrInitialDir) choice.folder = Utf8(m_ofn.lpstrInitialDir);
  choice.fileName = Utf8(m_fileName.GetString());
  choice.filter = m_ofn.nFilterIndex >= 1 ? static_cast<int>(m_ofn.nFilterIndex) - 1 : 0;
  choice.fileMustExist = m_open && (m_ofn.Flags & OFN_FILEMUSTEXIST);
  choice.confirmOverwrite = !m_open && (m_ofn.Flags & OFN_OVERWRITEPROMPT);
  choice.defaultExtension = Utf8(m_defExt.GetString());
  if (!ChooseFile(m_parent ? m_parent : AfxGetMainWnd(), &choice)) return IDCANCEL;
  m_path = CString(zelora::win::WideToAnsi(zelora::win::Utf8ToWide(choice.path)).c_str());
  m_ofn.nFilterIndex = static_cast<DWORD>(choice.filter + 1);
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  const int slash = std::max(m_path.ReverseFind('/'), m_path.ReverseFind('\\'));
  return m_path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

CFontDialog::CFontDialog(LOGFONTA* initial, DWORD flags, CDC*, CWnd* parent) : m_parent(parent) {
  m_cf.lStructSize = sizeof m_cf;
  m_cf.Flags = flags;
  m_cf.lpLogFont = &m_font;
  if (initial) m_font = *initial;
  m_cf.iPointSize = m_font.lfHeight < 0 ? -m_font.lfHeight * 72 * 10 / 96 : 100;
}

CFontDialog::CFontDialog(const CHARFORMAT2& initial, DWORD flags, CDC*, CWnd* parent) : m_parent(parent) {
  m_cf.lStructSize = sizeof m_cf;
  m_cf.Flags = flags | CF_EFFECTS;
  m_cf.lpLogFont = &m_font;
  CopyFace(m_font.lfFaceName, initial.szFaceName, sizeof initial.szFaceName);
  m_cf.iPointSize = initial.yHeight / 2;  // twips to tenths of a point
  m_font.lfHeight = -(initial.yHeight * 96 / 1440);
  m_font.lfWeight = (initial.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  m_font.lfItalic = (initial.dwEffects & CFE_ITALIC) != 0;
  m_font.lfUnderline = (initial.dwEffects & CFE_UNDERLINE) != 0;
  m_font.lfStrikeOut = (initial.dwEffects & CFE_STRIKEOUT) != 0;
  m_cf.rgbColors = initial.crTextColor;
}

INT_PTR CFontDialog::DoModal() {
  std::string text;
  QFont font;
  font.setFamily(QString::fromLocal8Bit(m_font.lfFaceName));
  font.setPointSizeF(m_cf.iPointSize / 10.0);
  font.setBold(m_font.lfWeight >= FW_BOLD);
  font.setItalic(m_font.lfItalic);
  font.setUnderline(m_font.lfUnderline);
  font.setStrikeOut(m_font.lfStrikeOut);
  COLORREF color = m_cf.rgbColors;
  if (const int r = Scripted(&text)) {
    if (r != IDOK) return r;
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(';'));
    font.setFamily(parts.value(0));
    if (parts.size() > 1) font.setPointSizeF(parts[1].toDouble());
    font.setBold(parts.contains(QStringLiteral("bold")));
    font.setItalic(parts.contains(QStringLiteral("italic")));
    font.setUnderline(parts.contains(QStringLiteral("underline")));
    font.setStrikeOut(parts.contains(QStringLiteral("strikeout")));
    for (const QString& p : parts)
      if (p.startsWith(QLatin1Char('#'))) ParseColor(p.toStdString(), &color);
  } else {
    QFontDialog dialog(font, OwnerWidget(m_parent));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    font = dialog.selectedFont();
  }
  int tenths = static_cast<int>(font.pointSizeF() * 10 + 0.5);
  if (m_cf.Flags & CF_LIMITSIZE) tenths = std::clamp(tenths, m_cf.nSizeMin * 10, std::max(m_cf.nSizeMin, m_cf.nSizeMax) * 10);
  m_cf.iPointSize = tenths;
  m_cf.rgbColors = color;
  const QByteArray face = font.family().toLocal8Bit();
  CopyFace(m_font.lfFaceName, face.constData(), static_cast<size_t>(face.size()));
  m_font.lfHeight = -(tenths * 96 / 720);
  m_font.lfWeight = font.bold() ? FW_BOLD : FW_NORMAL;
  m_font.lfItalic = font.italic();
  m_font.lfUnderline = font.underline();
  m_font.lfStrikeOut = font.strikeOut();
  return IDOK;
}

void CFontDialog::GetCharFormat(CHARFORMAT2& cf) const {
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
  cf.dwEffects = (IsBold() ? CFE_BOLD : 0) | (IsItalic() ? CFE_ITALIC : 0) | (IsUnderline() ? CFE_UNDERLINE : 0) |
                 (IsStrikeOut() ? CFE_STRIKEOUT : 0);
  CopyFace(cf.szFaceName, m_font.lfFaceName, sizeof m_font.lfFaceName);
  cf.yHeight = m_cf.iPointSize * 2;  // tenths of a point to twips
  cf.crTextColor = m_cf.rgbColors;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_parent(parent) {
  m_cc.lStructSize = sizeof m_cc;
  m_cc.rgbResult = initial;
  m_cc.Flags = flags;
}

INT_PTR CColorDialog::DoModal() {
  std::string text;
  if (const int r = Scripted(&text)) {
    if (r == IDOK && !ParseColor(text, &m_cc.rgbResult)) return IDCANCEL;
    return r;
  }
  QColorDialog dialog(QColor(GetRValue(m_cc.rgbResult), GetGValue(m_cc.rgbResult), GetBValue(m_cc.rgbResult)),
                      OwnerWidget(m_parent));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  const QColor c = dialog.selectedColor();
  m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
  return IDOK;
}

CPrintDialog::CPrintDialog(BOOL, DWORD, CWnd* parent) : m_parent(parent) {}

INT_PTR CPrintDialog::DoModal() {
  std::string text;
  if (const int r = Scripted(&text)) {
    if (r == IDOK) {
      m_device = text.c_str();
      m_pdf = true;
    }
    return r;
  }
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);  // Qt's printer settings, kept
  QPrintDialog dialog(printer, OwnerWidget(m_parent));
  dialog.setOption(QAbstractPrintDialog::PrintToFile);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  m_chosen = printer;
  m_pdf = printer->outputFormat() == QPrinter::PdfFormat;
  m_device = C(m_pdf ? printer->outputFileName() : printer->printerName());
  return IDOK;
}

BOOL CPrintDialog::Configure(QPrinter* printer) const {
  if (m_pdf) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QStr(m_device));
    return !m_device.IsEmpty();
  }
  if (!m_chosen) return FALSE;
  printer->setPrinterName(m_chosen->printerName());
  return TRUE;
}
