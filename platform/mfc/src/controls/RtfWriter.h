// Rich text out of a Qt text document: our own small writer of the rich text format.
#pragma once

#include <string>

class QTextDocument;

namespace zelora::mfc {

// The characters [start, end) of `doc` as rich text: a font and a colour table, then every run with its face,
// size, colours, bold, italic, underline and strike-out; paragraph breaks as \par. '\', '{' and '}' are
// escaped, other characters outside printable ASCII are written as \uN with '?' for readers without Unicode.
std::string WriteRtf(const QTextDocument& doc, int start, int end);

}  // namespace zelora::mfc
