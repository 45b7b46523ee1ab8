// CWalkCache: what one request that only reads the page (a packet walk) learns about elements, kept for the
// rest of that request: each element's event-handler mask, the answers of the visibility test from an
// element up and a link's resolved address. Many positions of a walk share their ancestors, so each element's
// attributes and styles are read once per request instead of once per position below it.
//
// A scope (CWalkCache::Scope) makes one for the document model for the length of a request that only reads,
// and the selector's questions use it while it lives. What the cache answers from must not change meanwhile:
// the page's structure, its text, its styles and the attributes the page itself knows (event handlers,
// disabled). The walk itself does write the document as it reads (the component's expandos: the answers it
// keeps on elements, a list's open state; and its own change handler on a list box), which moves the
// document's change generation on but not its reader generation; the scope checks that the reader generation
// stays from its start to its end, and a change of the page while a cache is in use stops the process.
// Entries hold a reference on their node, so an address is never reused for another node meanwhile. When the
// scope ends the model keeps the cache with the page's change generation of that moment, and the next scope
// takes it over only if the page has not changed since (the batches of one collection, with the host's turns
// between them).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "com/com.h"
#include "dax/model/DaxString.h"
#include "html/dom.h"

class CZelDom;

class CWalkCache {
 public:
  // The model's cache for as long as the scope lives; a scope inside another keeps the outer one's cache.
  class Scope {
   public:
    explicit Scope(CZelDom* document);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CZelDom* document_;
    CWalkCache* made_ = nullptr;
  };

  // An element's handler mask, -1 when not known yet.
  long HandlerMask(IHTMLDOMNode* node) const;
  void SetHandlerMask(IHTMLDOMNode* node, long mask);
  // The handler masks of an element and the levels - 1 elements above it together (levels 1 to
  // kHandlerLevels), -1 when not known yet (none, when more levels from the element are known to hold none).
  static constexpr int kHandlerLevels = 5;
  long LevelsMask(IHTMLDOMNode* node, int levels) const;
  void SetLevelsMask(IHTMLDOMNode* node, int levels, long mask);

  // The visibility test's answer from this element up, with or without the media check, given whether an
  // element below already decided the visibility: -1 when not known yet, else 0 or 1.
  int Visibility(IHTMLDOMNode* node, bool mediaCheck, bool decided) const;
  void SetVisibility(IHTMLDOMNode* node, bool mediaCheck, bool decided, bool visible);

  // Whether an element from this one up to the nearest one with the tag (or the root) is disabled: -1 when not
  // known yet for that tag, else 0 or 1.
  int InsideDisabled(IHTMLDOMNode* node, long tag) const;
  void SetInsideDisabled(IHTMLDOMNode* node, long tag, bool disabled);

  // A link's or an image map area's address, resolved against the page: false when not known yet; *present
  // says whether the element gave one.
  bool LinkHref(IHTMLDOMNode* node, CDaxString* href, bool* present) const;
  void SetLinkHref(IHTMLDOMNode* node, const CDaxString& href, bool present);

  // Whether a link's start position is a link and a visited one (bit 0, bit 1), as this request worked it out:
  // -1 when not known in this request (the list of visited addresses may change between requests).
  int LinkFlags(IHTMLDOMNode* node) const;
  void SetLinkFlags(IHTMLDOMNode* node, int flags);

  // The renderability answer an element keeps in its expando, as this cache saw it written: -1 when not known,
  // else 0 or 1. Only the model writes that expando, and any other change of the page drops a kept cache.
  int KeptRenderable(IHTMLDOMNode* node) const;
  void SetKeptRenderable(IHTMLDOMNode* node, bool renderable);

  // The language an element's own "lang" attribute gives: kLanguageNotKnown when not known yet,
  // kNoOwnLanguage when it has none (or an empty one).
  static constexpr long kLanguageNotKnown = -2;
  static constexpr long kNoOwnLanguage = -1;
  long OwnLanguage(IHTMLDOMNode* node) const;
  void SetOwnLanguage(IHTMLDOMNode* node, long language);

  // The tag of an element a walk went into, as it read it then: -1 when not known; *ofPage says whether the
  // node is a node of one of our pages. A node's name never changes, so the walk coming back out of the
  // element need not read it again.
  long EnteredTag(IHTMLDOMNode* node, bool* ofPage) const;
  // What a walk learns of an element as it goes in: its own language (as SetOwnLanguage) and its tag.
  void SetEntered(IHTMLDOMNode* node, long language, long tag, bool ofPage);

  // Whether the BODY's style asks for the screen medium: -1 when not known yet.
  int BodyScreen() const { return bodyScreen_; }
  void SetBodyScreen(bool screen) { bodyScreen_ = screen ? 1 : 0; }

  // Whether any element of the page is disabled, as the document model answered it: -1 when not asked yet.
  int AnyDisabled() const { return anyDisabled_; }
  void SetAnyDisabled(bool any) { anyDisabled_ = any ? 1 : 0; }

  // Whether any element of the page has an event handler: -1 when not known yet. Kept from one request to the
  // next while nothing changes the page (the rest of the cache may start again meanwhile), or nothing but an
  // element without attributes that the model puts in, which has no handler.
  int AnyHandler() const { return anyHandler_; }
  void SetAnyHandler(bool any) { anyHandler_ = any ? 1 : 0; }
  // The model put an element without attributes into the page: one change of it. When it was the only one
  // since the last request, the kept cache's answer above stays true.
  static void AttributelessElementInserted(CZelDom* document);

 private:
  // Laid out without holes: a walk over a long page keeps an entry for thousands of elements. The few links'
  // addresses are kept beside the entries.
  struct Entry {
    zelora::com::ComPtr<IHTMLDOMNode> keep;
    int32_t handlers = -1;
    int32_t disabledUpTo = -1;  // the tag insideDisabled answers for
    int32_t ownLanguage = kLanguageNotKnown;
    uint32_t linkFlagsRequest = 0;
    int32_t href = -1;                                      // the index of the address in hrefs_, -1 when none
    int16_t levels[kHandlerLevels] = {-1, -1, -1, -1, -1};  // by levels - 1; a handler mask has 12 bits
    signed char visible[4] = {-1, -1, -1, -1};               // by mediaCheck * 2 + decided
    signed char insideDisabled = -1;
    signed char hrefPresent = -1;  // -1 while the address is not known
    signed char linkFlags = -1;    // -1 while not known in linkFlagsRequest
    signed char keptRenderable = -1;
    signed char enteredTag = -1;  // the component's tags run from 0 to 127
    signed char ofPage = 0;
  };
  static uint64_t ChangeGenerationOf(CZelDom* document);
  static uint64_t ReaderGenerationOf(CZelDom* document);
  // Drops every entry and answer, keeping the storage.
  void Forget();
  // The slot that holds the node's entry, or the empty slot where it would go.
  size_t SlotOf(IHTMLDOMNode* node) const;
  Entry& At(IHTMLDOMNode* node);
  const Entry* Find(IHTMLDOMNode* node) const;
  void Grow();

  Entry& EntryAt(size_t index) { return chunks_[index / kChunk][index % kChunk]; }
  const Entry& EntryAt(size_t index) const { return chunks_[index / kChunk][index % kChunk]; }

  // The entries in the order they were made, in chunks that never move (a cache grows by a chunk, not by a
  // copy of twice its size), found by an open-addressed table of their indexes + 1 (0: an empty slot) whose
  // size is a power of two kept at least twice the entries: no allocation per element.
  static constexpr size_t kChunk = 256;
  static constexpr size_t kKeptChunks = 4;  // the chunks a cache that starts again keeps
  std::vector<std::unique_ptr<Entry[]>> chunks_;
  size_t count_ = 0;
  std::vector<uint32_t> slots_;
  std::vector<CDaxString> hrefs_;
  int bodyScreen_ = -1;
  int anyDisabled_ = -1;
  int anyHandler_ = -1;
  uint64_t anyHandlerGeneration_ = 0;  // the change generation anyHandler_ holds for between requests
  uint64_t readerGeneration_ = 0;  // the page's reader generation when the scope in use took the cache
  uint32_t request_ = 0;           // moves on each time a scope takes the cache
};
