// CTextHighlighter: shows in the page which character or word is being spoken, by selecting it.
// HighlightRange moves a text range over the node being read (CZelTxtRange, or a field's own range) to the
// spoken unit and selects it: one character in the character style; in the word style the word with the run
// of delimiters (WORD_DELIMITER_CHARS) that follows it. The document model also owns one object built on the
// BODY, which gives the text of the whole body. On a frameset page that object holds no body: the page has no
// text of its own, its body text is empty and the page's text nodes are not highlighted.
//
// Used only on the thread that owns the browser objects.
#pragma once

#include "com/ptr.h"
#include "dax/model/DaxString.h"
#include "html/dom.h"
#include "html/elements.h"

class CZelDom;

class CTextHighlighter {
 public:
  // Takes the document's BODY and a text range of it; throws CDomException (file and line) when either
  // cannot be had. On a frameset page it takes nothing (HasBody is false).
  explicit CTextHighlighter(CZelDom* document);
  CTextHighlighter(const CTextHighlighter&) = delete;
  CTextHighlighter& operator=(const CTextHighlighter&) = delete;
  virtual ~CTextHighlighter();

  // Whether the page has a BODY whose text can be selected (false on a frameset page).
  bool HasBody() const { return bodyRange_ != nullptr; }
  // Puts the body range over the whole BODY: 0, or -1 when the browser refuses or there is no BODY.
  long SelectBody();
  // The text of the whole BODY as the text range gives it; empty when it cannot be read.
  CDaxString GetBodyText();
  // The beginning of that text, at least `units` range units of it (a CR LF pair is one unit): `whole` tells
  // whether it is all of the text (it is when the range cannot be cut). Empty (and whole) when it cannot be read.
  CDaxString GetBodyTextStart(long units, bool* whole);

  // Selects the unit being spoken: `start` counts from the range's start to the first character to
  // highlight, in the range's units; `spoken` is the text spoken for the node and `offset` the index in it of
  // the character being spoken. The document's highlight range is cleared first and becomes the selected
  // range at the end. Throws CDomException (file and line) when a range call fails (no highlight is left).
  static void HighlightRange(IHTMLTxtRange* range, CZelDom* document, long start, CDaxString spoken, long offset);
  // How many range units are highlighted: 1 in the character style; else the word at `offset` of `spoken`
  // with the delimiters that follow it (a CR LF pair counts once, as in a text range); without a delimiter
  // the rest of the text. An offset outside the text counts as its nearer end.
  static long HighlightLength(bool characterStyle, const CDaxString& delimiters, const CDaxString& spoken,
                              long offset);
  // The range units in the first `count` characters of a text: a CR LF pair is one unit.
  static long RangeUnits(std::u16string_view text, long count);

 private:
  CZelDom* document_ = nullptr;
  zelora::com::ComPtr<IHTMLBodyElement> body_;
  zelora::com::ComPtr<IHTMLTxtRange> bodyRange_;
};
