// CDaxCollection: walks the elements of a document that have one tag name, one at a time, through the
// document's element collection. Typical use: open, then GetItemNode and MoveNext until MoveNext answers
// false. Used on the thread that owns the browser objects.
#pragma once

#include "com/com.h"
#include "dax/model/DaxString.h"
#include "html/document.h"

class CDaxCollection {
 public:
  // No collection, length 0, index 0.
  CDaxCollection();
  // Opens the collection; throws CDomException (file and line) when that fails.
  CDaxCollection(IHTMLDocument3* document, const CDaxString& tagName);
  CDaxCollection(const CDaxCollection&) = delete;
  CDaxCollection& operator=(const CDaxCollection&) = delete;
  virtual ~CDaxCollection();

  // Closes an open collection, then asks the document for the elements of the tag name (any case) and reads
  // their number. False for a null document or a failing call; the index starts at 0.
  bool Open(IHTMLDocument3* document, const CDaxString& tagName);
  // Releases the collection; the length and the index go back to 0.
  void Close();
  // The element at the index (a new reference), or null when nothing is open or the index is past the end.
  // A failing call throws CDomException (file and line).
  IDispatch* GetItem();
  // The same element as a DOM node (a new reference), or null; an element without the node interface throws.
  IHTMLDOMNode* GetItemNode();
  // Moves to the next element: true while the index is inside the collection.
  bool MoveNext();
  // The number of elements read when the collection was opened.
  long GetLength() const { return length_; }

 private:
  IHTMLElementCollection* collection_ = nullptr;
  LONG length_ = 0;
  VARIANT index_;
};
