// CZelApp: the browser's application object. Its start-up hands an address to a browser that already runs
// ("/nl" on the command line), or makes the document template and the first frame.
//
// The hand-off: the second instance writes the address (200 bytes, NUL-padded) to HKEY_CURRENT_USER
// "Software\Orv\Zelora 3.04\temp" value "LoadUrl" and sends WM_LOAD_URL to a visible frame of a process that
// runs this program; the first instance reads the value and deletes "temp". When the write or the send fails
// the second instance starts as a first instance instead, so the address is never lost.
#pragma once

#include "mfc/App.h"
#include "mfc/Dialog.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CZelApp : public CWinApp {
  DECLARE_DYNAMIC(CZelApp)
 public:
  // The product key (from the registry company "Orv" and string 57344 "Zelora 3.04") and the hand-off's.
  static constexpr const char* kTempKey = "Software\\Orv\\Zelora 3.04\\temp";
  static constexpr int kHandOffBytes = 200;

  CZelApp();
  ~CZelApp() override;

  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnAppAbout();

  // The program's own texts said when the settings store (the registry) cannot be read: it is left as it is
  // (%s its file), or it was set aside (%s its file, then %s the name it was given).
  static constexpr UINT kIdsStoreDamaged = 57345;
  static constexpr UINT kIdsStoreSetAside = 57346;

  // What start-up decided (tests read it).
  enum class Outcome { kNone, kHandedOff, kFirstInstance, kStoreDamaged };
  Outcome LastOutcome() const { return outcome_; }

  // The parts of the hand-off. The address a command line hands over: with L its length and P the position
  // of "/nl" (searched after the program path, which is `programLength` characters), its last L - P - 4
  // characters; *found tells whether "/nl" was there. A command line ending in "/nl" hands over "".
  static CString HandOffAddress(const CString& commandLine, int programLength, bool* found);
  // The length of the program path at the start of a command line (quoted or not).
  static int ProgramPathLength(const CString& commandLine);
  // A visible top-level frame of a process running this program (class "Afx:400000:0"); null when none.
  static HWND FindRunningBrowser();
  // Writes "LoadUrl" as 200 bytes (cut, or padded with NULs); false when it could not be written.
  static bool WriteHandOff(const CString& address);
  // The file of the settings store when it is damaged or not a settings store at all, else "".
  static std::string DamagedSettingsStore();
  // Registers the installation in a new settings store as the set-up does; false when a step failed.
  static bool RegisterInstallation();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  static CString StoreText(UINT id, const std::string& store, const std::string& aside);

  Outcome outcome_ = Outcome::kNone;
};

// The About box (dialog 104): "Build  " and the stored version.
class CAboutDialog : public CDialog {
 public:
  static constexpr UINT kIdd = 104;
  static constexpr UINT kIdText = 342;
  CAboutDialog();
  CString text_;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

ZELORA_API_END
