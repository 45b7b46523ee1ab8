// Origins: what one document may do to another. A javascript: address runs only in a frame whose document
// has the origin of the document that started the navigation, and script of one document reaches the
// windows, documents and nodes of another only when their origins are the same.
//
// Decisions:
// - An http or https document's origin is its scheme, host name (in lower case) and port (the scheme's
//   default when none is given).
// - Each file: document is an origin of its own (its path), so that a local page reads no other local file
//   through script; a local page may still show the files of its own folder and below in its frames, and take
//   its script files and style sheets from there (from nowhere else: their values would reach its script). A
//   page of any other scheme takes no local file at all.
// - about:blank takes the origin of the document around its frame; at the top, and for every other scheme,
//   the origin is empty, which equals no origin (not even another empty one).
#pragma once

#include <string>
#include <string_view>

namespace zelora::html {

class Document;

class Origin {
 public:
  // The origin of an address (empty: an origin of its own that matches none).
  static std::u16string Of(std::u16string_view url);
  // The origin of a document (about:blank takes its parent's).
  static std::u16string OfDocument(Document* document);
  // Whether two documents may reach each other (a document always reaches itself).
  static bool Same(Document* a, Document* b);
  static bool Same(std::u16string_view a, std::u16string_view b) { return !a.empty() && a == b; }
  // Whether the file: address `url` names a file in the folder of the file: address `page`, or below it.
  static bool InFolderOf(std::u16string_view url, std::u16string_view page);
};

}  // namespace zelora::html
