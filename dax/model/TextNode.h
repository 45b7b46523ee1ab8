// The #text node classes: CTextNode speaks an ordinary text node whole (no-break spaces read as blanks), with
// the announcements around it that the settings ask for; CNodeMulti speaks one line of a text node inside
// PRE or XMP, the line that starts at the selector's offset (the first line when the selector has none). Also
// the line-scanning functions the tree walker uses for PRE and XMP text.
#pragma once

#include <memory>

#include "dax/model/NodeObject.h"

class CZelTxtRange;

// The start of the line after the one that holds `offset` (one past the next carriage return), or -1 when
// that is at or past the end of the text.
long FindNextLineStart(std::u16string_view text, long offset);
// The start of the line before the line that begins at `position`: one past the last carriage return at an
// index not above position - 2, or 0.
long FindLineStartBack(std::u16string_view text, long position);

class CTextNode : public CNodeObject {
 public:
  // Throws CDomException (file and line) when the node is no text node.
  explicit CTextNode(CNodeSelector* selector);
  ~CTextNode() override;

  CNodeAttributes GetAttributes() override;
  long GetRenderableCount(DAXCTX context) override;
  void Highlight(long offset) override;
  bool IsRenderable() override;
  CDaxString RenderPhrase(DAXCTX context, long phrase) override;
  CDaxString Render() override;
  CDaxString GetText() override { return ReadText(); }

  // The whole text of a text node; throws CDomException (file and line) for any other node.
  static CDaxString ReadNodeText(IHTMLDOMNode* node);
  // The same text as a view: the page's own where the node is one of our pages' (valid until the page
  // changes), else read into `kept`. Throws as ReadNodeText does.
  static std::u16string_view ViewNodeText(IHTMLDOMNode* node, CDaxString& kept);
  // Whether the position is a shown text node of blanks alone (blanks, tabs, line breaks, no-break spaces):
  // it gives no packet, yet it parts the words on either side of it ("<b>red</b> <i>fox</i>").
  static bool IsShownBlank(const CNodeSelector& position);

 private:
  // The nearest OPTION above the node, as a walker position; false when there is none.
  bool FindOption(CNodeSelector& option) const;
  // The node's text as it is spoken, no-break spaces read as blanks: read afresh from the page on each use,
  // so that the packet that holds this node object is the only holder of its copy of a long text.
  CDaxString ReadText() const;

  std::unique_ptr<CZelTxtRange> textRange_;  // made on the first highlight
};

class CNodeMulti : public CNodeObject {
 public:
  explicit CNodeMulti(CNodeSelector* selector);
  ~CNodeMulti() override;

  void Highlight(long offset) override;
  bool IsRenderable() override;
  CDaxString Render() override;

 private:
  CDaxString text_;
  long lineUnits_ = 0;       // the text range's units before the line
  bool lineAfterCr_ = false;  // the line starts with the line feed of a CR LF pair (one unit with the CR)
  std::unique_ptr<CZelTxtRange> textRange_;  // made on the first highlight
};
