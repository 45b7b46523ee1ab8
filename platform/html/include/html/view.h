// What a view that draws a page needs of its document: the page described for drawing, the places of
// elements and of the selection in the BODY's rendered text, the view's own geometry for the page, and news
// of the page's changes.
//
// The BODY's rendered text is the one of text ranges and innerText (html/dom.h, IHTMLTxtRange): a block
// break is CR LF, an object (IMG, INPUT, SELECT ...) is one unit U+FFFC. A drawing that keeps CR LF as one
// place and an object as one place maps its places to the text's by the breaks alone.
//
// Where Linux differs, this layer decides:
// - Elements are named by keys (ElementKey) that stay valid for as long as the document lives.
// - Styles are the cascaded CSS values with the user-agent defaults of the tags (headings larger and bold, B
//   and STRONG bold, I and EM italic, U and links underlined, PRE and CODE in a fixed font, links blue); the
//   view turns them into fonts and colours. Nothing is loaded for a drawing (no images, no fonts).
// - Frames are described as objects labelled with their name; their documents are drawn by their own views.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/document.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::html {

using ElementKey = uint32_t;
inline constexpr ElementKey kNoElement = 0xFFFFFFFFu;

// The style of a piece of text. Sizes are CSS pixels; colours are CSS values as the page wrote them
// ("#rrggbb", "red", "rgb(1,2,3)"), lower case.
struct DrawStyle {
  std::u16string family;       // the first family named, empty for the view's default
  float sizePx = 16;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool fixed = false;          // a fixed-pitch font (PRE, CODE, TT ...)
  bool link = false;           // inside an A with an href
  std::u16string color;        // empty: the view's text colour
  std::u16string background;   // empty: none
  bool operator==(const DrawStyle&) const = default;
};

enum class DrawBlockKind : uint8_t { kParagraph, kHeading, kListItem, kTableCell, kPreformatted, kQuote };

// A line of blocks: the text from start up to the next block's start (the break before it not counted).
struct DrawBlock {
  uint32_t start = 0;
  ElementKey element = kNoElement;  // the nearest block element, kNoElement for the BODY
  DrawBlockKind kind = DrawBlockKind::kParagraph;
  uint8_t level = 0;                // headings 1-6; lists and quotes: their nesting
  uint8_t align = 0;                // 0 left, 1 centre, 2 right
  std::u16string marker;            // a list item's bullet or number ("•", "3.")
};

// A run of text of one style inside one element.
struct DrawRun {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t style = 0;               // index into PageDrawing::styles
  ElementKey element = kNoElement;  // the innermost element of the text
};

// An object unit: an image as its alternative text, a form field with its value, a frame with its name.
struct DrawObject {
  uint32_t pos = 0;
  ElementKey element = kNoElement;
  std::u16string label;
  bool field = false;               // a form field (drawn as a box to type in) rather than an image or frame
};

struct PageDrawing {
  std::u16string text;              // the BODY's rendered text, up to the limit
  bool cut = false;                 // the rendered text went on past the limit
  std::vector<DrawStyle> styles;
  std::vector<DrawRun> runs;        // in order, covering every unit of text that is no break
  std::vector<DrawBlock> blocks;    // in order, the first at 0
  std::vector<DrawObject> objects;  // in order
  float bodyZoom = 1;               // the BODY's CSS zoom; 1 when absent, zero or below
  std::u16string background;        // the BODY's background colour, empty when none
  uint64_t version = 0;             // the document's render generation the drawing shows
};

// Describes the BODY of a document for drawing, at most maxUnits units of its text.
HRESULT DescribePage(IHTMLDocument2* document, size_t maxUnits, PageDrawing* drawing);

// The runs, blocks and objects of a stretch of the rendered text, at their places in the whole text.
struct DrawPart {
  std::vector<DrawRun> runs;
  std::vector<DrawBlock> blocks;    // the block in effect at the stretch's start first, at that start
  std::vector<DrawObject> objects;
};

class DrawingBuilder;

// A page described a stretch at a time, for a view that lays out only what it shows: what a stretch costs
// grows with the stretch, not with the page. It takes the BODY's rendered text (at most maxUnits units) when
// it is made; the styles, blocks, runs and objects of a stretch are read from the page when they are asked
// for. A page changed since is read as it is now, so the owner makes a new describer when the page's render
// generation moves on.
class PageDescriber {
 public:
  PageDescriber(IHTMLDocument2* document, size_t maxUnits);
  ~PageDescriber();
  PageDescriber(const PageDescriber&) = delete;
  PageDescriber& operator=(const PageDescriber&) = delete;

  // The page's text, whether it was cut, its zoom, background and version; no runs, blocks or objects.
  const PageDrawing& Page() const;
  // The places of the breaks between blocks (each CR LF, two units), ascending.
  const std::vector<uint32_t>& Breaks() const;
  ElementKey Body() const;
  // Describes the stretch [from, to) of the text; its runs index Styles(), which grows as stretches are
  // described. A stretch may begin inside a block: its first block then carries no list marker.
  void Describe(uint32_t from, uint32_t to, DrawPart* part);
  const std::vector<DrawStyle>& Styles() const;

 private:
  com::ComPtr<IHTMLDocument2> document_;
  std::unique_ptr<DrawingBuilder> builder_;
};
// The document's render generation: moves on with every change that can change the drawing.
uint64_t RenderGeneration(IHTMLDocument2* document);
// The document's change generation: moves on with every change of its tree, of what its nodes hold (expandos
// too) and of its styles, so a reader may keep what it learned of the page while the generation stays.
uint64_t ChangeGeneration(IHTMLDocument2* document);
// The document's reader generation: moves on with every change of its tree, its text, its styles (an inline
// style's expandos too) and of the attributes a reader asks for (those the layer knows, event handlers), but
// not with writes of the other attributes nor with event handlers set as objects: a reader that keeps its own
// answers in such attributes and hooks its own handlers can check by it that nothing else changed the page
// while it read it.
uint64_t ReaderGeneration(IHTMLDocument2* document);

// The key of an element of the document, and the element of a key (null when there is none).
ElementKey KeyOf(IHTMLDocument2* document, IHTMLElement* element);
HRESULT ElementOfKey(IHTMLDocument2* document, ElementKey key, IHTMLElement** element);
// A node's span [start, end) in the BODY's rendered text; false when it is not in the BODY's text or is hidden.
bool ElementSpan(IHTMLDocument2* document, ElementKey element, uint32_t* start, uint32_t* end);
// The selection's span in the BODY's rendered text; false when nothing is selected.
bool SelectionSpan(IHTMLDocument2* document, uint32_t* start, uint32_t* end);
// The element whose attribute of that name (any case) reads as the number 1 (or its text "1"), the first in
// document order; kNoElement when none.
ElementKey ElementWithFlag(IHTMLDocument2* document, std::u16string_view attribute);
// An attribute's text as the element holds it ("" when absent).
std::u16string AttributeText(IHTMLDocument2* document, ElementKey element, std::u16string_view attribute);
// The cascaded value of a CSS property of an element (border colours follow the text colour).
std::u16string StyleValue(IHTMLDocument2* document, ElementKey element, std::u16string_view property);

struct LayoutRect {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

// The geometry of a page: boxes of elements, places of the rendered text's units, what lies under a point,
// the viewport and the scroll position. A view that draws the page gives its own; until it does, a document
// uses a line model of fixed cells.
//
// Coordinates are pixels. Boxes are in page coordinates (0,0 is the top left of the page, not scrolled);
// points given to the hit tests are in the page window (client coordinates, scrolled).
class PageGeometry {
 public:
  virtual ~PageGeometry();
  // The box of a node of the BODY; false when it is not laid out (hidden, outside the BODY).
  virtual bool Box(ElementKey node, LayoutRect* box) = 0;
  // The place in the BODY's rendered text of the unit under a point (the nearest one on that line).
  virtual bool PositionAtPoint(LONG x, LONG y, uint32_t* pos) = 0;
  // The element under a point: the element of the text or object there, else the BODY.
  virtual ElementKey ElementAtPoint(LONG x, LONG y) = 0;
  virtual void Viewport(LONG* width, LONG* height) = 0;
  virtual void ContentSize(LONG* width, LONG* height) = 0;
  // The page's point at the window's top left, and moving it (kept inside the page).
  virtual void ScrollPosition(LONG* x, LONG* y) = 0;
  virtual void ScrollTo(LONG x, LONG y) = 0;
};

// Gives the document the view's geometry (null: back to the line model).
HRESULT SetPageGeometry(IHTMLDocument2* document, std::shared_ptr<PageGeometry> geometry);

// News of a document's changes, on the page's thread, as they happen (the observer must not change the page).
class PageObserver {
 public:
  virtual ~PageObserver();
  // The text, structure, a style or a known attribute changed: the drawing must be made again.
  virtual void PageChanged(bool /*structure*/) {}
  // An attribute the layer does not know (an expando) of an element was written or removed.
  virtual void AttributeChanged(ElementKey /*element*/) {}
  virtual void SelectionChanged() {}
  virtual void ScrolledIntoView(ElementKey /*element*/) {}
};

// One observer per document (null: none); the document keeps it as long as it lives or until replaced.
HRESULT SetPageObserver(IHTMLDocument2* document, std::shared_ptr<PageObserver> observer);

}  // namespace zelora::html

ZELORA_API_END
