#include "dax/document/TextHighlighter.h"

#include <algorithm>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

CTextHighlighter::CTextHighlighter(CZelDom* document) : document_(document) {
  if (!document_) DAX_THROW_HERE();
  // A frameset page has no text of its own: nothing there can be selected.
  if (document_->BodyPosition().GetTagEnum() == DAX_FRAMESET) return;
  ComPtr<IHTMLElement> element;
  if (FAILED(document_->BodyPosition().GetElement(element.Out())) || !element ||
      FAILED(element->QueryInterface(body_.Out())) || !body_ || FAILED(body_->createTextRange(bodyRange_.Out())) ||
      !bodyRange_)
    DAX_THROW_HERE();
}

CTextHighlighter::~CTextHighlighter() = default;

long CTextHighlighter::SelectBody() {
  if (!HasBody()) return -1;
  ComPtr<IHTMLElement> element;
  if (FAILED(body_->QueryInterface(element.Out())) || !element) return -1;
  return SUCCEEDED(bodyRange_->moveToElementText(element)) ? 0 : -1;
}

CDaxString CTextHighlighter::GetBodyText() {
  if (SelectBody() != 0) return CDaxString();
  ComBstr text;
  if (FAILED(bodyRange_->get_text(text.Out()))) return CDaxString();
  return CDaxString(text.View());
}

CDaxString CTextHighlighter::GetBodyTextStart(long units, bool* whole) {
  *whole = true;
  if (SelectBody() != 0) return CDaxString();
  ComPtr<IHTMLTxtRange> start;
  LONG moved = 0;
  ComBstr text;
  if (FAILED(bodyRange_->duplicate(start.Out())) || !start || FAILED(start->collapse(VARIANT_TRUE)) ||
      FAILED(start->moveEnd(ComBstr(u"character"), units, &moved)) || FAILED(start->get_text(text.Out())))
    return GetBodyText();  // a range that cannot be cut gives all of the text
  *whole = moved < units;
  return CDaxString(text.View());
}

long CTextHighlighter::RangeUnits(std::u16string_view view, long count) {
  const size_t end = static_cast<size_t>(std::clamp<long>(count, 0, static_cast<long>(view.size())));
  long units = static_cast<long>(end);
  for (size_t i = 1; i < end; ++i)
    if (view[i] == u'\n' && view[i - 1] == u'\r') --units;
  return units;
}

long CTextHighlighter::HighlightLength(bool characterStyle, const CDaxString& delimiters, const CDaxString& spoken,
                                       long offset) {
  if (characterStyle) return 1;
  const long from = std::clamp<long>(offset, 0, spoken.GetLength());
  const CDaxString tail = spoken.Mid(from);
  const std::u16string_view text = tail.View();
  const std::u16string_view set = delimiters.View();
  size_t end = text.size();
  const size_t word = set.empty() ? std::u16string_view::npos : text.find_first_of(set);
  if (word != std::u16string_view::npos) {
    // The word, and the run of delimiters after it.
    end = text.find_first_not_of(set, word);
    if (end == std::u16string_view::npos) end = text.size();
  }
  // Counted as the range counts: a CR LF pair is one character.
  return RangeUnits(text, static_cast<long>(end));
}

void CTextHighlighter::HighlightRange(IHTMLTxtRange* range, CZelDom* document, long start, CDaxString spoken,
                                      long offset) {
  if (document) document->SetHighlightRange(nullptr);
  if (!range) DAX_THROW_HERE();
  LONG moved = 0;
  if (FAILED(range->moveStart(ComBstr(u"character"), start, &moved))) DAX_THROW_HERE();
  ICollectorServices* core = document ? document->GetCollector() : nullptr;
  const bool characterStyle = core && core->GetHighlightStyle() == HIGHLIGHT_CHARACTER;
  CDaxString delimiters;
  if (!characterStyle && document && document->GetSettings())
    delimiters = document->GetSettings()->GetString(WORD_DELIMITER_CHARS);
  const long length = HighlightLength(characterStyle, delimiters, spoken, offset);
  if (FAILED(range->collapse(VARIANT_TRUE)) || FAILED(range->moveEnd(ComBstr(u"character"), length, &moved)) ||
      FAILED(range->select()))
    DAX_THROW_HERE();
  if (document) document->SetHighlightRange(range);
}
