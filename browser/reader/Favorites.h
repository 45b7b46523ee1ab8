// CFavorites: the user's favourites kept from the keyboard. The Favorites folder is exported as one page,
// "favorites.htm", that the browser opens and reads like any page; the current page is added as an Internet
// shortcut; and, while the exported page is shown, the favourite or folder under the reading position is deleted.
// The keypad Subtract command of the text view calls these operations.
//
// Decisions:
// - The Favorites folder is the "Favorites" value of the user's shell folders, with environment variables
//   expanded; without it, the platform's favourites folder (created when missing).
// - The export file is STRING 32 (the program folder) followed by "favorites.htm"; the platform's file layer
//   writes it into the user's data folder. The exported page is "shown" when the address box names that very
//   file (as a path or a file: address), never when the address merely contains its path.
// - The export escapes & < > " in names and addresses; an address that is not http, https, ftp or file is
//   listed as text, not as a link.
// - File names made from page titles lose the characters a file name cannot hold, control characters and
//   leading dots.
// - A shortcut is written whole or not at all, and replaces a file of its name only once it is whole.
// - Deleting: a name found more than once in the tree is spoken as a conflict and nothing is deleted; a folder
//   that is not empty goes only after the user confirms; a symbolic link is removed as a link and never
//   followed; nothing outside the Favorites folder is ever removed; the message is spoken once the deletion
//   has succeeded.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "dax/com/OrvDaxLib.h"
#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer;
class CLineCursor;
class CSettings;
class IReaderFrame;
class IReaderGraphicsView;

class CFavorites {
 public:
  // None of the pointers is owned; the browser is used without a reference of its own.
  CFavorites(CSettings* settings, CAnnouncer* announcer, IDaxBrowser* browser, CLineCursor* cursor,
             IReaderFrame* frame, IReaderGraphicsView* graphicsView);
  CFavorites(const CFavorites&) = delete;
  CFavorites& operator=(const CFavorites&) = delete;

  // The Add chord of the keypad Subtract command: deletes the favourite under the reading position while the
  // exported page is shown (DeleteFavorite), else adds the page of the address box (AddFavorite).
  void AddOrDeleteFavorite();
  // Writes the export file and opens it in the browser; silent when the folder or the file cannot be had.
  void ExportFavorites();
  // Adds the current page (its title from the component) as a shortcut to `address`.
  void AddFavorite(const CString& address);
  // Deletes the favourite or folder whose name is under the reading position.
  void DeleteFavorite();

  // Writes the listing of one folder into `file` (shortcuts first, then subfolders by name, recursively).
  static void ExportFavoritesFolder(FILE* file, const std::string& folder);
  // Removes a folder and everything in it; a symbolic link inside goes as a link. Refuses (false) any path
  // that is not inside `root`. The result is that of the last removal.
  static bool RemoveFolderTree(const std::string& path, const std::string& root);
  // A file name from a text: drops " * / : < > ? \ | as single-byte characters, control characters and leading
  // dots; double-byte characters stay whole.
  static std::string MakeFileName(const std::string& text);
  // The user's Favorites folder ("" when there is none).
  static std::string FavoritesFolder();
  // The folders below the Favorites folder `root`, as paths inside it ("Travel", "Travel\Europe"): each after
  // its parent, the folders of one level by name ignoring case; links are not entered, nor folders deeper than
  // eight levels.
  static std::vector<std::string> SubFolders(const std::string& root);
  // The path of `name` inside `folder` (a separator between them unless the folder ends in one).
  static std::string PathIn(const std::string& folder, const std::string& name);
  // Writes an Internet shortcut to `address` at `path`, whole or not at all: a file already there is replaced
  // only by a complete shortcut, and the address is kept without its password. False when it could not be written.
  static bool WriteShortcut(const std::string& path, const CString& address);
  // Whether `address` names the file `exportFile` (a path or a file: address).
  static bool IsExportAddress(const std::string& address, const std::string& exportFile);

  std::string ExportFile() const;

 private:
  void Say(const CString& text);

  CSettings* settings_;
  CAnnouncer* announcer_;
  IDaxBrowser* browser_;
  CLineCursor* cursor_;
  IReaderFrame* frame_;
  IReaderGraphicsView* graphicsView_;
};

ZELORA_API_END
