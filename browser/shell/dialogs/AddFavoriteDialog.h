// Adding the page to the favourites (template 219): the favourite's name (at first the page's title) and the
// folder it goes into, the Favorites folder or one below it. OK is taken only with a name that makes a file
// name; when a favourite of that name is in the folder already, the user is asked whether to replace it, and
// answering No goes back to the name. On OK the caller writes the shortcut at path_.
#pragma once

#include <string>
#include <vector>

#include "mfc/Dialog.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAddFavoriteDialog : public CDialog {
 public:
  enum { IDD = 219 };
  CAddFavoriteDialog(const std::string& root, const CString& title, CWnd* parent = nullptr);

  CString name_;      // in: the suggested name; out: the name given
  std::string path_;  // out: the shortcut's file

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::string root_;
  std::vector<std::string> folders_;  // below root_, in the order of the list after its first row
};

ZELORA_API_END
