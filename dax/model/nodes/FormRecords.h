// CFormRecords: what the reader knows of the forms of one page: its FORM elements in document order, and the
// forms that own a submit button (a BUTTON or INPUT whose type is "submit"). A FORM node asks for its number and
// its submit button each time it is made, at its start and at its end; the records read the page's forms once
// for each of the page's reader generations, so a page of many forms is not searched again at every one, and a
// script that adds, moves or retypes a control moves the generation on and has the records read again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "com/com.h"
#include "html/document.h"

class CZelDom;

class CFormRecords {
 public:
  explicit CFormRecords(CZelDom* dom) : dom_(dom) {}
  CFormRecords(const CFormRecords&) = delete;
  CFormRecords& operator=(const CFormRecords&) = delete;

  // The form's 1-based number among the page's FORM elements (their count when it is none of them), and their
  // count. Throws CDomException (file and line) when the page cannot be read.
  void FormIndex(IHTMLDOMNode* form, long& index, long& count);
  // Whether a submit button of the page belongs to the form.
  bool HasSubmitButton(IHTMLDOMNode* form);

 private:
  // Reads the page's forms again unless they were read in its present reader generation.
  void Update();
  template <class I>
  void ReadSubmitOwners(const char16_t* tagName);

  CZelDom* dom_;
  uint64_t generation_ = 0;  // 0: not read, or a page that cannot tell its generation (read at every question)
  // Takes a reference on the object's identity for as long as the records are kept and returns it: a node
  // object nothing holds may end and its address serve another node, so only a held identity stands for one
  // node. Throws when the object has none.
  IUnknown* Hold(IUnknown* object);

  std::vector<zelora::com::ComPtr<IUnknown>> held_;  // the identities named below
  std::vector<std::pair<IUnknown*, long>> forms_;  // identity and 1-based number, sorted by identity
  long formCount_ = 0;
  std::vector<IUnknown*> submitOwners_;  // identities of the forms with a submit button, sorted
};
