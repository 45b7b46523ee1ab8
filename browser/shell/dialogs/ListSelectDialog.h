// CListSelectDialog: the choice of a pronunciation dictionary's language (template 171). The drop-down list
// 301 holds the eight languages of resource strings 1125 to 1132; the caller's language identifier picks the
// entry shown first, and OK puts the chosen entry's identifier back (no choice, or Cancel, leaves it).
#pragma once

#include "mfc/Dialog.h"
#include "win/language.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CListSelectDialog : public CDialog {
 public:
  enum { IDD = 171 };
  CListSelectDialog(LANGID* language, CWnd* parent = nullptr) : CDialog(IDD, parent), language_(language) {}

  LANGID* language_;

  // The entry of `language` in the list (0 for any language not in it), and the language of entry `index`
  // (0 when there is no such entry).
  static int EntryOf(LANGID language);
  static LANGID LanguageOf(int index);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()
};

// Asks for the dictionary's language, starting on `*language`; true after OK (then `*language` holds the
// choice).
bool RunListSelectDialog(LANGID* language, CWnd* parent);

ZELORA_API_END
