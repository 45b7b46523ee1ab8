// The rich text writer.
#include "RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <map>
#include <vector>

namespace zelora::mfc {
namespace {

void Escape(const QString& text, std::string* out) {
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c == '\\' || c == '{' || c == '}') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c == '\t') {
      *out += "\\tab ";
    } else if (c == 0x2029 || c == '\n') {
      *out += "\\par\n";
    } else if (c >= 0x20 && c < 0x7F) {
      out->push_back(static_cast<char>(c));
    } else {
      *out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
  }
}

}  // namespace

std::string WriteRtf(const QTextDocument& doc, int start, int end) {
  struct Run {
    QString text;
    QTextCharFormat format;
  };
  std::vector<Run> runs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.position() >= end) break;
    if (b.position() + b.length() <= start) continue;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const int from = std::max(start, f.position()), to = std::min(end, f.position() + f.length());
      if (from < to) runs.push_back({f.text().mid(from - f.position(), to - from), f.charFormat()});
    }
    const int breakAt = b.position() + b.length() - 1;
    if (b.next().isValid() && breakAt >= start && breakAt < end) runs.push_back({QString(QChar(0x2029)), QTextCharFormat()});
  }
  std::map<QString, int> fonts;
  std::map<QRgb, int> colors;  // index from 1; 0 is the automatic colour
  const QString defaultFace = doc.defaultFont().family();
  fonts[defaultFace] = 0;
  auto faceOf = [&](const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? defaultFace : families.first();
  };
  auto colorIndex = [&](const QBrush& b) -> int {
    if (b.style() == Qt::NoBrush) return 0;
    auto [it, added] = colors.emplace(b.color().rgb(), static_cast<int>(colors.size()) + 1);
    return it->second;
  };
  for (const Run& r : runs) {
    fonts.emplace(faceOf(r.format), static_cast<int>(fonts.size()));
    colorIndex(r.format.foreground());
    colorIndex(r.format.background());
  }
  std::string out = "{\\rtf1\\ansi\\deff0\\uc1{\\fonttbl";
  std::vector<QString> byIndex(fonts.size());
  for (const auto& [face, i] : fonts) byIndex[static_cast<size_t>(i)] = face;
  for (size_t i = 0; i < byIndex.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil ";
    Escape(byIndex[i], &out);
    out += ";}";
  }
  out += "}{\\colortbl;";
  std::vector<QRgb> colorByIndex(colors.size());
  for (const auto& [rgb, i] : colors) colorByIndex[static_cast<size_t>(i - 1)] = rgb;
  for (QRgb c : colorByIndex)
    out += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue" + std::to_string(qBlue(c)) + ";";
  out += "}\n\\pard";
  const double defaultPoints = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 10;
  for (const Run& r : runs) {
    if (r.text.size() == 1 && r.text[0] == QChar(0x2029)) {
      out += "\\par\n";
      continue;
    }
    const QTextCharFormat& f = r.format;
    const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defaultPoints;
    out += "{\\f" + std::to_string(fonts[faceOf(f)]) + "\\fs" + std::to_string(static_cast<int>(points * 2 + 0.5));
    if (const int c = colorIndex(f.foreground())) out += "\\cf" + std::to_string(c);
    if (const int c = colorIndex(f.background())) out += "\\highlight" + std::to_string(c);
    if (f.fontWeight() >= QFont::Bold) out += "\\b";
    if (f.fontItalic()) out += "\\i";
    if (f.fontUnderline()) out += "\\ul";
    if (f.fontStrikeOut()) out += "\\strike";
    out += " ";
    Escape(r.text, &out);
    out += "}";
  }
  out += "\n}";
  return out;
}

}  // namespace zelora::mfc
