// Resource libraries as resource bundles: the system's resource-only libraries ("zelres.dll", "tovres.dll",
// "OrvDaxRe.dll") are folders of text and data files, and the platform's resource functions read them.
//
// A bundle is a folder with a file "bundle.txt"; LoadLibrary of "<name>.dll" finds the folder "<name>" where it
// would look for the library (the program folder for a bare name; the name's letter case need not match),
// loads the whole bundle, and gives a module handle that the resource functions accept. FreeLibrary drops
// it with the last reference. The bundle's files:
//
//   bundle.txt    the manifest: lines "key=value" and '#' comments. folder=<sub-folder> tells the build into
//                 which sub-folder of the program folder the bundle goes (by default the program folder).
//   strings.txt   the string table, UTF-8: one string per line, "<id><TAB><text>", id 0 to 65535, each id
//                 once, or "<id><TAB><name><TAB><text>" where code names the string (a letter, then letters
//                 and digits; the build makes StringId::k<name> of it, and the name is never part of the
//                 text, so a text whose first word is followed by a tab writes that tab \t); blank lines
//                 and lines beginning with '#' are skipped. In the text, the escapes \n, \r, \t and
//                 \\ (backslash twice) stand for a line break, a carriage return, a tab and a backslash, so
//                 a text can hold line breaks; any other backslash is an error. A byte-order mark at the
//                 start is allowed.
//   <type>/<name>[.<extension>]   any other resource: the folder names its type ("bitmap", "menu", "dialog",
//                 "accelerator", "icon", "cursor", "rcdata", "html", "version", or a name of one's own, such as
//                 "registry", which is then the type's name in upper case); the file name without extension
//                 is its name: a number for an integer id, else a name (matched without regard to case).
//                 The file's bytes are the resource's data.
//
// A malformed bundle (a bad line of strings.txt, a duplicate id, invalid UTF-8, an unknown manifest key, a
// resource name that is neither a number below 65536 nor a plain name, another file beside bundle.txt and
// strings.txt) is refused as a whole: LoadLibrary
// fails, the reason (file and line) goes to standard error and stays available from LastBundleError().
//
// LoadString follows the platform: it answers the number of characters (W) or bytes (A) copied without the
// terminating NUL, cuts the text to fit the buffer (cchBufferMax - 1, never inside a double-byte character),
// and answers 0 (with an empty buffer) for an id the bundle lacks. LoadStringW with cchBufferMax 0 stores a
// read-only pointer to the text itself (not terminated) and answers its length. The A form converts to the
// process code page (GetACP). A null module handle means the executable, which has resources only when a
// bundle was attached to it (AttachBundle).
//
// Menus and accelerator tables are text files, checked when the bundle loads (a malformed one refuses the
// bundle, naming file and line). Both are UTF-8; blank lines and lines beginning with '#' are skipped.
//   menu/<id>.txt         popup "<text>" ... end    a sub-menu (nested as deep as needed)
//                         item <id> "<text>" [checked] [grayed] [radio] [default]
//                         separator
//                         Texts are plain text in double quotes; \t (a tab before the key names shown at
//                         the right), \" and \\ are the only escapes. Ids are 0 to 65535.
//   accelerator/<id>.txt  <keys> <command>: keys are modifiers Ctrl+, Shift+, Alt+ (any order) before a key:
//                         a letter, a digit, or a key name (F1-F24, Enter, Escape, Space, Tab, Backspace,
//                         Insert, Delete, Home, End, PageUp, PageDown, Left, Up, Right, Down, Numpad0-9,
//                         Add, Subtract, Multiply, Divide, Decimal, Pause, Apps); command 0 to 65535.
// LoadMenu builds a menu from a bundle's menu (any bundle module), LoadAccelerators a table.
//
// Dialog templates are text files too, checked when the bundle loads (UTF-8, blank and '#' lines skipped):
//   dialog/<id>.txt  first line: dialog "<caption>" [font "<face>" <points>] [size <w> <h>] [style words]
//                    style words: sysmenu, contexthelp, modalframe, topmost, hidden (not shown by the
//                    dialog itself), child, minimize, maximize, thickframe.
//                    Then a layout tree: column, row or grid <columns> ... end; outside any, a column is
//                    implied. Each control: <kind> <id> ["<caption>"] [options]
//                    kinds: label, edit, button, check, radio, combo, list, listview, richedit, group,
//                    animation. The id is 0 to 65535, or -1 for a label nobody addresses.
//                    options: default, group, password, multiline, readonly, number, limit=<n>, hscroll,
//                    vscroll, wantreturn, dropdown, dropdownlist, sort, notify, ownerdraw, noheader,
//                    hidden, disabled, stretch, width=<chars>, at <x> <y> <w> <h> (dialog units; such a
//                    control is placed there rather than by the layout).
//                    An unknown kind or option, a duplicate id or an unbalanced end refuses the bundle.
//                    Tab order is template order; `group` starts a group (of radio buttons).
//
// FindResource/LoadResource/LockResource/SizeofResource: HRSRC names a resource of one bundle and is checked
// against the module it is used with; LoadResource answers the data's address, which LockResource returns;
// the data lives as long as the module.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/menus.h"
#include "win/module.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int cchBufferMax);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int cchBufferMax);
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

inline int LoadString(HINSTANCE i, UINT id, LPSTR b, int n) { return LoadStringA(i, id, b, n); }
inline int LoadString(HINSTANCE i, UINT id, LPWSTR b, int n) { return LoadStringW(i, id, b, n); }
inline HRSRC FindResource(HMODULE m, LPCSTR name, LPCSTR type) { return FindResourceA(m, name, type); }
inline HRSRC FindResource(HMODULE m, LPCWSTR name, LPCWSTR type) { return FindResourceW(m, name, type); }
inline HRSRC FindResourceEx(HMODULE m, LPCSTR type, LPCSTR name, WORD lang) { return FindResourceExA(m, type, name, lang); }
inline HRSRC FindResourceEx(HMODULE m, LPCWSTR type, LPCWSTR name, WORD lang) {
  return FindResourceExW(m, type, name, lang);
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
inline HMENU LoadMenu(HINSTANCE i, LPCSTR name) { return LoadMenuA(i, name); }
inline HMENU LoadMenu(HINSTANCE i, LPCWSTR name) { return LoadMenuW(i, name); }
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
inline HACCEL LoadAccelerators(HINSTANCE i, LPCSTR name) { return LoadAcceleratorsA(i, name); }
inline HACCEL LoadAccelerators(HINSTANCE i, LPCWSTR name) { return LoadAcceleratorsW(i, name); }

namespace zelora::res {

// A menu as its file gives it.
struct MenuTemplate {
  struct Item {
    bool popup = false;
    bool separator = false;
    UINT id = 0;
    std::u16string text;
    UINT state = 0;  // MF_CHECKED, MF_GRAYED, MFT_RADIOCHECK, MF_DEFAULT
    std::vector<Item> items;  // of a popup
  };
  std::vector<Item> items;
  // Parses a menu file; false with "<where>:<line>: <reason>" in *error.
  static bool Parse(const std::string& text, const std::string& where, MenuTemplate* out, std::string* error);
  // Builds the menu (a menu bar: CreateMenu).
  HMENU Build() const;
};

// An accelerator table as its file gives it.
struct AcceleratorTemplate {
  std::vector<ACCEL> entries;
  static bool Parse(const std::string& text, const std::string& where, AcceleratorTemplate* out, std::string* error);
  // The virtual-key code of a key name, letter or digit (0 when unknown).
  static WORD KeyOfName(const std::string& name);
};

// A dialog template as its file gives it.
struct DialogTemplate {
  enum Kind { kLabel, kEdit, kButton, kCheck, kRadio, kCombo, kList, kListView, kRichEdit, kGroup, kAnimation,
              kColumn, kRow, kGrid };
  enum Option : DWORD {
    kDefault = 1u << 0, kGroupStart = 1u << 1, kPassword = 1u << 2, kMultiline = 1u << 3, kReadOnly = 1u << 4,
    kNumber = 1u << 5, kHScroll = 1u << 6, kVScroll = 1u << 7, kWantReturn = 1u << 8, kDropDown = 1u << 9,
    kDropDownList = 1u << 10, kSort = 1u << 11, kNotify = 1u << 12, kOwnerDraw = 1u << 13,
    kNoHeader = 1u << 14, kHidden = 1u << 15, kDisabled = 1u << 16, kStretch = 1u << 17,
  };
  struct Control {
    Kind kind = kColumn;
    UINT id = 0xFFFF;  // -1 in the file
    std::u16string caption;
    DWORD options = 0;
    int limit = 0;    // limit=<n> (0: none)
    int width = 0;    // width=<chars> (0: the kind's own)
    bool placed = false;  // at x y w h
    RECT at{};        // dialog units
    int columns = 0;  // of a grid
    int line = 0;
    std::vector<Control> children;  // of a column, row or grid
    bool IsLayout() const { return kind == kColumn || kind == kRow || kind == kGrid; }
  };
  std::u16string caption;
  std::u16string face;  // empty: the system's dialog font
  int points = 0;
  SIZE size{};          // dialog units; 0: from the layout
  DWORD style = 0;      // WS_ and DS_ bits of the style words
  DWORD exStyle = 0;
  bool hidden = false;
  Control root;         // a column
  // Parses a dialog file; false with "<where>:<line>: <reason>" in *error.
  static bool Parse(const std::string& text, const std::string& where, DialogTemplate* out, std::string* error);
};

struct Resource {
  std::u16string type;  // "#<n>" for an integer type, else the name in upper case
  std::u16string name;  // the same for the name
  std::vector<BYTE> data;
};

class Bundle : public win::ModuleExtension {
 public:
  // Loads a bundle folder (UTF-8 path); null with the reason in *error when it is malformed or missing.
  static std::shared_ptr<Bundle> Load(const std::string& folder, std::string* error);

  const std::string& Folder() const { return folder_; }
  // The text of a string id, or null.
  const std::u16string* String(UINT id) const;
  size_t StringCount() const { return strings_.size(); }
  // A resource by type and name, each an integer resource (MAKEINTRESOURCE) or a text (either case; "#12"
  // is id 12); null when the bundle has none.
  const Resource* Find(const void* type, const void* name, bool wide) const;
  bool Owns(const Resource* r) const;
  // The manifest's settings.
  const std::map<std::string, std::string>& Manifest() const { return manifest_; }
  // A menu or accelerator table by name (integer resource or text), or null.
  const MenuTemplate* Menu(const void* name, bool wide) const;
  const AcceleratorTemplate* Accelerators(const void* name, bool wide) const;
  const DialogTemplate* Dialog(const void* name, bool wide) const;

 private:
  std::string folder_;
  std::map<std::string, std::string> manifest_;
  std::map<UINT, std::u16string> strings_;
  std::map<std::u16string, Resource> resources_;  // by type + '/' + name
  std::map<std::u16string, MenuTemplate> menus_;   // by name
  std::map<std::u16string, AcceleratorTemplate> accelerators_;
  std::map<std::u16string, DialogTemplate> dialogs_;
};

// Registers the module provider that turns LoadLibrary of a bundle's name into a module (done when this
// library is loaded; calling it again does nothing).
void Install();
// The reason the last bundle load on this thread failed ("" when none failed).
std::string LastBundleError();
// Attaches a bundle to a module that is not one (the executable's own resources); false with *error when the
// bundle is malformed or the handle invalid.
bool AttachBundle(HMODULE module, const std::string& folder, std::string* error);
// The bundle of a module (null handle: the executable), or null.
std::shared_ptr<const Bundle> BundleOf(HMODULE module);

// The template of a bundle module by name (`find` is Bundle::Menu, Bundle::Accelerators or Bundle::Dialog); null with the
// last error set when the module is no bundle or has none of that name.
template <class T>
const T* FindTemplate(HMODULE module, const void* name, bool wide,
                      const T* (Bundle::*find)(const void*, bool) const, std::shared_ptr<const Bundle>* holder) {
  *holder = BundleOf(module);
  const T* t = *holder ? ((**holder).*find)(name, wide) : nullptr;
  if (!t) SetLastError(*holder ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
  return t;
}

}  // namespace zelora::res

ZELORA_API_END
