// The file chooser of the common file dialogs: a dialog of the library, so that every one of its controls is a
// window of the layer that a reader of the desktop reads as it reads any other dialog (the name typed, the files
// and folders of the folder shown, the kind of file), and the keyboard does everything in it.
//
// A name typed (or chosen in the list) that is a folder, from the root, the home ("~/") or the folder shown,
// opens that folder in the list; a file's name ends the dialog with its full path. The list holds the parent
// folder ("../"), then the folders ("name/") and then the files that match the kind chosen, each group in
// alphabetical order; names that begin with "." are left out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zelora/export.h"

class CWnd;

ZELORA_API_BEGIN

namespace zelora::mfc {

struct FileChoice {
  bool open = true;              // an existing file to open, else a file to save
  std::string title;             // empty: "Open File" or "Save File As"
  std::string folder;            // where the list starts (empty: the folder `fileName` names, else home)
  std::string fileName;          // the name first shown
  std::vector<std::pair<std::string, std::string>> filters;  // name and patterns ("*.htm;*.html")
  int filter = 0;                // the filter chosen, 0-based (in and out)
  bool fileMustExist = false;
  bool confirmOverwrite = false;
  std::string defaultExtension;  // given to a saved name without one
  std::string path;              // out: the full path chosen
};

// Runs the chooser modally over `owner`; true with choice->path set when a file was chosen.
bool ChooseFile(CWnd* owner, FileChoice* choice);

// The parts of the chooser that need no window, for the dialog and its tests.
struct FileChooserFolder {
  struct Entry {
    std::string name;
    bool folder = false;
    std::string Text() const { return folder ? name + "/" : name; }
  };
  // The entries of `folder` for the patterns ("*.a;*.b"; empty or "*.*": every file), as the list shows them.
  static std::vector<Entry> List(const std::string& folder, const std::string& patterns);
  // The full path a typed name stands for, seen from `folder` ("~" is `home`); "." and ".." folded.
  static std::string Resolve(const std::string& typed, const std::string& folder, const std::string& home);
};

}  // namespace zelora::mfc

ZELORA_API_END
